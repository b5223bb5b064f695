#pragma once

#include "common/registertypes.h"
#include "db/sqlquery.h"
#include "pessoabuilder.h"
#include "session/tdmprincipal.h"
#include "util/money.h"

#include <QString>

namespace kelm::test
{

// Writes people, sheets and items straight into a test database, the way the sheet
// windows would have left them.
class DirfFixture
{
public:
    explicit DirfFixture(TdmPrincipal &dm)
        : m_db(dm.connection())
    {
    }

    void pessoa(const QString &cpf, const QString &nome, const QString &tipo)
    {
        PessoaBuilder(cpf).nome(nome).tipo(tipo).insert(m_db);
    }

    // `pagamento` is storage text or empty for a sheet without a definitive payment date.
    int folha(const QString &nome, bool fechada, const QString &pagamento)
    {
        SqlQuery query(m_db, QStringLiteral("INSERT INTO tbl_folha (nome_folha, fechada_folha, dtPagDef) "
                                            "VALUES (:pNome, :pFechada, :pPag)"));
        query
            .bind({{QStringLiteral("pNome"), nome},
                   {QStringLiteral("pFechada"), fechada ? 1 : 0},
                   {QStringLiteral("pPag"), pagamento.isEmpty() ? QVariant() : QVariant(pagamento)}})
            .exec();
        return query.lastInsertId().toInt();
    }

    // Amounts in ten-thousandths, as the currency columns keep them.
    void item(int folha, const QString &cpf, const QString &tipo, qint64 bruto, qint64 previdencia = 0,
              qint64 inss = 0, qint64 ir = 0)
    {
        SqlQuery(m_db,
                 QStringLiteral("INSERT INTO tbl_itemfolha (cod_folha, cpf_cadpessoal, cod_tipocadastro, "
                                "salbruto_itemfolha, descprev_itemfolha, descinss_itemfolha, "
                                "descir_itemfolha) VALUES (:pFolha, :pCpf, :pTipo, :pBruto, :pPrev, "
                                ":pInss, :pIr)"))
            .bind({{QStringLiteral("pFolha"), folha},
                   {QStringLiteral("pCpf"), cpf},
                   {QStringLiteral("pTipo"), tipo},
                   {QStringLiteral("pBruto"), bruto},
                   {QStringLiteral("pPrev"), previdencia},
                   {QStringLiteral("pInss"), inss},
                   {QStringLiteral("pIr"), ir}})
            .exec();
    }

    void setor(const QString &nome)
    {
        SqlQuery(m_db, QStringLiteral("UPDATE tbl_setor SET nome_setor = :pNome"))
            .bind(QStringLiteral("pNome"), nome)
            .exec();
    }

    // The approved sample: several people and months, accents and punctuation in names,
    // exempt and taxable types, open and undated sheets, and sheets paid on both sides of
    // the year boundaries of 2010.
    void amostra()
    {
        using namespace TipoCadastro;
        const QString jose = QStringLiteral("00000000191");
        const QString maria = QStringLiteral("11144477735");
        const QString antonio = QStringLiteral("22233344405");
        const QString lucia = QStringLiteral("33322211100");
        const QString pedro = QStringLiteral("44455566677");
        const QString aberta = QStringLiteral("55566677788");
        pessoa(jose, QStringLiteral("JOSÉ D'ÁVILA-SANTOS JÚNIOR"), Autonomo);
        pessoa(maria, QStringLiteral("Maria da Conceição (bolsista)"), BolsistaIsentoIr);
        pessoa(antonio,
               QStringLiteral("ANTÔNIO CARLOS DE ALBUQUERQUE MARANHÃO CAVALCANTI PESSOA DE MELLO FILHO"),
               ResidenteMedico);
        pessoa(lucia, QStringLiteral("LÚCIA Mª ÇARAÇA, Nº 2"), ServidorSemInssSemIr);
        pessoa(pedro, QStringLiteral("PEDRO ÁLVARES CABRAL"), ServidorBolsistaIsentoIr);
        pessoa(aberta, QStringLiteral("SÓ EM FOLHA ABERTA"), Autonomo);

        const int marco1 = folha(QStringLiteral("MARÇO A"), true, QStringLiteral("2010-03-05 00:00:00"));
        const int marco2 = folha(QStringLiteral("MARÇO B"), true, QStringLiteral("2010-03-25 00:00:00"));
        const int maio = folha(QStringLiteral("MAIO"), true, QStringLiteral("2010-05-10 00:00:00"));
        const int janeiro = folha(QStringLiteral("JANEIRO"), true, QStringLiteral("2010-01-01 00:00:00"));
        const int dezembro = folha(QStringLiteral("DEZEMBRO"), true, QStringLiteral("2010-12-31 00:00:00"));
        const int anterior =
            folha(QStringLiteral("DEZEMBRO 2009"), true, QStringLiteral("2009-12-31 00:00:00"));
        const int seguinte =
            folha(QStringLiteral("JANEIRO 2011"), true, QStringLiteral("2011-01-01 00:00:00"));
        const int emAberto =
            folha(QStringLiteral("JUNHO ABERTA"), false, QStringLiteral("2010-06-01 00:00:00"));
        const int semData = folha(QStringLiteral("SEM PAGAMENTO"), true, QString());

        // José: March from two sheets (summed), May alone; pension and INSS deductions.
        item(marco1, jose, Autonomo, 10000000, 500000, 1100000, 275000);
        item(marco2, jose, Autonomo, 2500000, 0, 275000, 0);
        item(maio, jose, Autonomo, 3333333, 12345, 366666, 4999);
        item(emAberto, jose, Autonomo, 99990000);
        item(semData, jose, Autonomo, 88880000);
        // Maria: exempt scholarship in March and December, one taxable item in May.
        item(marco1, maria, BolsistaIsentoIr, 4000000);
        item(dezembro, maria, BolsistaIsentoIr, 4000000);
        item(maio, maria, BolsistaComRetencaoIr, 6000000, 0, 0, 150000);
        // Antônio: a name over 60 characters and gross 1234.567 (truncated to cents).
        item(janeiro, antonio, ResidenteMedico, 12345670, 0, 135802, 0);
        item(dezembro, antonio, ResidenteMedico, 12345670, 0, 135802, 0);
        // Lúcia: exempt by the old type name, typed in another case, and taxable in 2009.
        item(maio, lucia, QStringLiteral("servidor - ajuda de custo"), 1500000);
        item(anterior, lucia, ServidorSemInssComIr, 7000000, 0, 0, 7000);
        // Pedro: exempt servant scholarship, the sheet of January 2011 is out of 2010.
        item(janeiro, pedro, ServidorBolsistaIsentoIr, 1999999);
        item(seguinte, pedro, ServidorBolsistaIsentoIr, 3000000);
        // Only in an open sheet: in neither file.
        item(emAberto, aberta, Autonomo, 5000000);
    }

private:
    QSqlDatabase m_db;
};

} // namespace kelm::test
