#include "pessoabuilder.h"

#include "db/sqldialect.h"
#include "db/sqlquery.h"

#include <QRegularExpression>
#include <QStringList>
#include <stdexcept>

namespace kelm::test
{

PessoaBuilder::PessoaBuilder(const QString &cpf)
{
    coluna(QStringLiteral("cpf_cadpessoal"), cpf);
}

PessoaBuilder &PessoaBuilder::nome(const QVariant &value)
{
    return coluna(QStringLiteral("nome_cadpessoal"), value);
}

PessoaBuilder &PessoaBuilder::nomeReduzido(const QVariant &value)
{
    return coluna(QStringLiteral("nomereduz_cadpessoal"), value);
}

PessoaBuilder &PessoaBuilder::tipo(const QVariant &value)
{
    return coluna(QStringLiteral("cod_tipocadastro"), value);
}

PessoaBuilder &PessoaBuilder::matricula(const QVariant &value)
{
    return coluna(QStringLiteral("matric_cadpessoal"), value);
}

PessoaBuilder &PessoaBuilder::rg(const QVariant &value)
{
    return coluna(QStringLiteral("rg_cadpessoal"), value);
}

PessoaBuilder &PessoaBuilder::orgaoRg(const QVariant &value)
{
    return coluna(QStringLiteral("orgaorg_cadpessoal"), value);
}

PessoaBuilder &PessoaBuilder::endereco(const QVariant &value)
{
    return coluna(QStringLiteral("end_cadpessoal"), value);
}

PessoaBuilder &PessoaBuilder::numero(const QVariant &value)
{
    return coluna(QStringLiteral("numend_cadpessoal"), value);
}

PessoaBuilder &PessoaBuilder::complemento(const QVariant &value)
{
    return coluna(QStringLiteral("compend_cadpessoal"), value);
}

PessoaBuilder &PessoaBuilder::bairro(const QVariant &value)
{
    return coluna(QStringLiteral("bairroend_cadpessoal"), value);
}

PessoaBuilder &PessoaBuilder::cidade(const QVariant &value)
{
    return coluna(QStringLiteral("cidadeend_cadpessoal"), value);
}

PessoaBuilder &PessoaBuilder::uf(const QVariant &value)
{
    return coluna(QStringLiteral("uf_estado"), value);
}

PessoaBuilder &PessoaBuilder::cep(const QVariant &value)
{
    return coluna(QStringLiteral("cepend_cadpessoal"), value);
}

PessoaBuilder &PessoaBuilder::ddd(const QVariant &value)
{
    return coluna(QStringLiteral("ddd_cadpessoal"), value);
}

PessoaBuilder &PessoaBuilder::telefone(const QVariant &value)
{
    return coluna(QStringLiteral("tel1_cadpessoal"), value);
}

PessoaBuilder &PessoaBuilder::ramal(const QVariant &value)
{
    return coluna(QStringLiteral("ramal1_cadpessoal"), value);
}

PessoaBuilder &PessoaBuilder::celular(const QVariant &value)
{
    return coluna(QStringLiteral("numeroCelular"), value);
}

PessoaBuilder &PessoaBuilder::formaPagamento(const QVariant &value)
{
    return coluna(QStringLiteral("cod_formapgto"), value);
}

PessoaBuilder &PessoaBuilder::banco(const QVariant &value)
{
    return coluna(QStringLiteral("numbanco_cadpessoal"), value);
}

PessoaBuilder &PessoaBuilder::agencia(const QVariant &value)
{
    return coluna(QStringLiteral("agencia_cadpessoal"), value);
}

PessoaBuilder &PessoaBuilder::conta(const QVariant &value)
{
    return coluna(QStringLiteral("conta_cadpessoal"), value);
}

PessoaBuilder &PessoaBuilder::dacConta(const QVariant &value)
{
    return coluna(QStringLiteral("dacconta_cadpessoal"), value);
}

PessoaBuilder &PessoaBuilder::dependentes(const QVariant &value)
{
    return coluna(QStringLiteral("numdepend_cadpessoal"), value);
}

PessoaBuilder &PessoaBuilder::docInss(const QVariant &value)
{
    return coluna(QStringLiteral("docinss_cadpessoal"), value);
}

PessoaBuilder &PessoaBuilder::numDocInss(const QVariant &value)
{
    return coluna(QStringLiteral("numdocinss_cadpessoal"), value);
}

PessoaBuilder &PessoaBuilder::pagadorPensao(const QVariant &value)
{
    return coluna(QStringLiteral("cpfPagadorPensao"), value);
}

PessoaBuilder &PessoaBuilder::tipoPensao(const QVariant &value)
{
    return coluna(QStringLiteral("tipoPensao"), value);
}

PessoaBuilder &PessoaBuilder::identificadorUnico(const QVariant &value)
{
    return coluna(QStringLiteral("cpfIdentificadorUnico"), value);
}

PessoaBuilder &PessoaBuilder::auxilioAlimentacao(const QVariant &value)
{
    return coluna(QStringLiteral("auxilioAlimentacao"), value);
}

PessoaBuilder &PessoaBuilder::coluna(const QString &name, const QVariant &value)
{
    // Column names go into the statement text, so only plain identifiers are taken.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(name).hasMatch())
        throw std::invalid_argument("not a column name: " + name.toStdString());
    for (auto &column : m_columns) {
        if (column.first.compare(name, Qt::CaseInsensitive) == 0) {
            column.second = value;
            return *this;
        }
    }
    m_columns.append({name, value});
    return *this;
}

void PessoaBuilder::insert(const QSqlDatabase &db) const
{
    write(db, false);
}

void PessoaBuilder::insertIfAbsent(const QSqlDatabase &db) const
{
    write(db, true);
}

void PessoaBuilder::write(const QSqlDatabase &db, bool ifAbsent) const
{
    QStringList names;
    QStringList placeholders;
    for (const auto &column : m_columns) {
        names.append(column.first);
        placeholders.append(QStringLiteral(":v_") + column.first);
    }
    const QString insert =
        QStringLiteral("INSERT INTO tbl_cadpessoal (%1) VALUES (%2)")
            .arg(names.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
    SqlQuery query(db, ifAbsent ? SqlDialect(db).insertOrIgnore(insert) : insert);
    for (const auto &column : m_columns)
        query.bind(QStringLiteral("v_") + column.first, column.second);
    query.exec();
}

} // namespace kelm::test
