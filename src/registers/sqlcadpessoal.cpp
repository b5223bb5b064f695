#include "registers/sqlcadpessoal.h"

#include "db/sqlquery.h"

#include <QStringList>

namespace kelm
{

namespace
{

// Each column is bound under its own name.
QString parametro(const CampoPessoal &campo)
{
    return u':' + QLatin1StringView(campo.coluna);
}

void ligar(SqlQuery &query, const Pessoa &pessoa, std::span<const CampoPessoal *const> campos)
{
    for (const CampoPessoal *campo : campos)
        query.bind(parametro(*campo), campo->gravado(pessoa));
}

} // namespace

void inserirPessoa(const QSqlDatabase &db, const Pessoa &pessoa)
{
    QStringList colunas;
    QStringList parametros;
    for (const CampoPessoal *campo : CadPessoal::todos()) {
        colunas.append(QLatin1StringView(campo->coluna));
        parametros.append(parametro(*campo));
    }
    SqlQuery query(db, QStringLiteral("INSERT INTO tbl_cadpessoal (%1) VALUES (%2)")
                           .arg(colunas.join(QStringLiteral(", ")), parametros.join(QStringLiteral(", "))));
    ligar(query, pessoa, CadPessoal::todos());
    query.exec();
}

int atualizarPessoa(const QSqlDatabase &db, const Pessoa &pessoa, std::span<const CampoPessoal *const> campos)
{
    QStringList atribuicoes;
    for (const CampoPessoal *campo : campos)
        atribuicoes.append(QLatin1StringView(campo->coluna) + QStringLiteral(" = ") + parametro(*campo));
    const QString chave = parametro(CadPessoal::Cpf);
    SqlQuery query(db, QStringLiteral("UPDATE tbl_cadpessoal SET %1 WHERE %2 = %3")
                           .arg(atribuicoes.join(QStringLiteral(", ")),
                                QLatin1StringView(CadPessoal::Cpf.coluna), chave));
    ligar(query, pessoa, campos);
    query.bind(chave, pessoa.cpf);
    query.exec();
    return query.numRowsAffected();
}

} // namespace kelm
