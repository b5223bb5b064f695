#include "esocial/dadospessoais.h"

#include "db/sqlquery.h"

#include <QRegularExpression>
#include <QStringList>

namespace kelm::esocial
{

void gravarDadosPessoais(const QSqlDatabase &db, const SessionAudit &audit, const QString &cpf,
                         const DadosPessoais &dados, const QDate &hoje)
{
    const QVariant nome = SqlQuery(db, QStringLiteral("SELECT nome_cadpessoal FROM tbl_cadpessoal WHERE "
                                                      "cpf_cadpessoal = :c"))
                              .bind(QStringLiteral("c"), cpf)
                              .scalar();
    if (!nome.isValid())
        throw DadosPessoaisErro(QStringLiteral("Não há pessoa cadastrada com o CPF %1.").arg(cpf));
    QStringList campos;
    if (dados.nascimento) {
        if (!dados.nascimento->isValid() || *dados.nascimento < QDate(1890, 1, 1) || *dados.nascimento > hoje)
            throw DadosPessoaisErro(
                QStringLiteral("A data de nascimento não é válida (de 01/01/1890 até hoje)."));
        campos << QStringLiteral("Data de nascimento");
    }
    if (dados.sexo) {
        if (*dados.sexo != QStringLiteral("M") && *dados.sexo != QStringLiteral("F"))
            throw DadosPessoaisErro(QStringLiteral("O sexo é M ou F."));
        campos << QStringLiteral("Sexo");
    }
    if (dados.racaCor) {
        if (*dados.racaCor < 1 || *dados.racaCor > 6)
            throw DadosPessoaisErro(
                QStringLiteral("A raça/cor é um número de 1 a 6 (1 branca, 2 preta, 3 parda, "
                               "4 amarela, 5 indígena, 6 não informado)."));
        campos << QStringLiteral("Raça/cor");
    }
    if (dados.paisNac) {
        static const QRegularExpression pais(QStringLiteral("^\\d{3}$"));
        if (!pais.match(*dados.paisNac).hasMatch())
            throw DadosPessoaisErro(
                QStringLiteral("O país de nacionalidade tem três algarismos (105 Brasil)."));
        campos << QStringLiteral("País de nacionalidade");
    }
    if (campos.isEmpty())
        return;
    audit.recordTogether(
        QStringLiteral("ALTERAÇÃO do Cadastro de Pessoal: %1").arg(eventoPessoa(nome.toString(), cpf)) +
            eventoCampos(campos) + QStringLiteral(" ;"),
        [&] {
            const auto grava = [&](const char *coluna, const QVariant &valor) {
                // The column names are this file's own.
                SqlQuery(db, QStringLiteral("UPDATE tbl_cadpessoal SET %1 = :v WHERE cpf_cadpessoal = :c")
                                 .arg(QLatin1String(coluna)))
                    .bind({{QStringLiteral("v"), valor}, {QStringLiteral("c"), cpf}})
                    .exec();
            };
            if (dados.nascimento)
                grava("dtNascto", dados.nascimento->toString(Qt::ISODate));
            if (dados.sexo)
                grava("sexo", *dados.sexo);
            if (dados.racaCor)
                grava("racaCor", *dados.racaCor);
            if (dados.paisNac)
                grava("paisNac", *dados.paisNac);
        });
}

} // namespace kelm::esocial
