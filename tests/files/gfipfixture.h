#pragma once

#include "db/sqlquery.h"
#include "pessoabuilder.h"
#include "session/tdmprincipal.h"
#include "util/money.h"

#include <QString>

// A month of GFIP data (competence 03/2010) that exercises every rule of the query:
// two sheets summed for one person, items without discount, open sheets, and sheets
// liquidated just outside the month.
namespace kelm::test::gfip
{

inline void addPerson(TdmPrincipal &dm, const QString &cpf, const QString &nome, const QString &nit)
{
    PessoaBuilder(cpf).nome(nome).numDocInss(nit).insert(dm.connection());
}

// `liquidacao` is storage text ("2010-03-05 10:00:00") or empty for none.
inline int addSheet(TdmPrincipal &dm, bool fechada, const QString &liquidacao)
{
    SqlQuery query(dm.connection(),
                   QStringLiteral("INSERT INTO tbl_folha (nome_folha, fechada_folha, dtLiquidDef) "
                                  "VALUES (:pNome, :pFechada, :pLiquid)"));
    query
        .bind({{QStringLiteral("pNome"), QStringLiteral("Folha")},
               {QStringLiteral("pFechada"), fechada ? 1 : 0},
               {QStringLiteral("pLiquid"), liquidacao.isEmpty() ? QVariant() : QVariant(liquidacao)}})
        .exec();
    return query.lastInsertId().toInt();
}

// Amounts as typed ("1.500,00").
inline void addItem(TdmPrincipal &dm, int folha, const QString &cpf, const char *bruto, const char *inss,
                    const char *recebExt, const char *liquido)
{
    const auto money = [](const char *text) { return Money::parse(QString::fromUtf8(text)).value().toSql(); };
    SqlQuery(dm.connection(),
             QStringLiteral("INSERT INTO tbl_itemfolha (cod_folha, cpf_cadpessoal, salbruto_itemfolha, "
                            "descinss_itemfolha, recebextinss_itemfolha, salliq_itemfolha) "
                            "VALUES (:pFolha, :pCpf, :pBruto, :pInss, :pExt, :pLiq)"))
        .bind({{QStringLiteral("pFolha"), folha},
               {QStringLiteral("pCpf"), cpf},
               {QStringLiteral("pBruto"), money(bruto)},
               {QStringLiteral("pInss"), money(inss)},
               {QStringLiteral("pExt"), money(recebExt)},
               {QStringLiteral("pLiq"), money(liquido)}})
        .exec();
}

inline void setSectorName(TdmPrincipal &dm, const QString &nome)
{
    SqlQuery(dm.connection(), QStringLiteral("UPDATE tbl_setor SET nome_setor = :pNome"))
        .bind(QStringLiteral("pNome"), nome)
        .exec();
}

// March 2010: five people reported, in the order of the INSS number as stored: Maria
// (stored with blanks around it), Ângela (no document), João, José, the long name.
// Carlos (no discount), Pedro (April and February) and Paula (open sheet) are left out.
// Totals: INSS 519,80; net 4.214,77.
inline void populate(TdmPrincipal &dm)
{
    setSectorName(dm, QStringLiteral("Seção de Pagamentos - Finanças/DIFIP"));
    addPerson(dm, QStringLiteral("11144477735"), QStringLiteral("José da Silva Conceição"),
              QStringLiteral("12345678901"));
    addPerson(dm, QStringLiteral("22233344405"), QStringLiteral("Maria D'Ávila-Souza"),
              QStringLiteral(" 10987654321 "));
    addPerson(dm, QStringLiteral("33322211109"), QStringLiteral("João Ninguém, Jr."),
              QStringLiteral("11111111111"));
    addPerson(dm, QStringLiteral("44455566602"), QStringLiteral("Ângela Müller & Cia."),
              QStringLiteral("00000000000"));
    addPerson(
        dm, QStringLiteral("55566677708"),
        QStringLiteral("Maria Aparecida dos Santos Albuquerque Cavalcanti de Oliveira e Vasconcelos Neta"),
        QStringLiteral("13000000001"));
    addPerson(dm, QStringLiteral("66677788809"), QStringLiteral("Carlos Sem Desconto"),
              QStringLiteral("14000000001"));
    addPerson(dm, QStringLiteral("77788899901"), QStringLiteral("Pedro Abril"),
              QStringLiteral("15000000001"));
    addPerson(dm, QStringLiteral("88899900012"), QStringLiteral("Paula Aberta"),
              QStringLiteral("16000000001"));

    const int marco = addSheet(dm, true, QStringLiteral("2010-03-01 00:00:00"));
    const int fimMarco = addSheet(dm, true, QStringLiteral("2010-03-31 23:59:59"));
    const int abril = addSheet(dm, true, QStringLiteral("2010-04-01 00:00:00"));
    const int fevereiro = addSheet(dm, true, QStringLiteral("2010-02-28 23:59:59"));
    const int aberta = addSheet(dm, false, QStringLiteral("2010-03-15 10:00:00"));

    addItem(dm, marco, QStringLiteral("11144477735"), "1.500,00", "165,00", "0,00", "1.335,00");
    addItem(dm, marco, QStringLiteral("22233344405"), "1.000,00", "110,00", "2.000,00", "890,00");
    addItem(dm, fimMarco, QStringLiteral("22233344405"), "500,00", "55,00", "0,00", "445,00");
    addItem(dm, marco, QStringLiteral("33322211109"), "800,00", "0,00", "300,00", "800,00");
    addItem(dm, fimMarco, QStringLiteral("33322211109"), "400,00", "44,00", "100,00", "356,00");
    addItem(dm, marco, QStringLiteral("44455566602"), "1.234,567", "135,80", "0,00", "1.098,77");
    addItem(dm, fimMarco, QStringLiteral("55566677708"), "100,00", "10,00", "0,00", "90,00");
    addItem(dm, marco, QStringLiteral("66677788809"), "2.000,00", "0,00", "0,00", "2.000,00");
    addItem(dm, abril, QStringLiteral("77788899901"), "700,00", "77,00", "0,00", "623,00");
    addItem(dm, fevereiro, QStringLiteral("77788899901"), "700,00", "77,00", "0,00", "623,00");
    addItem(dm, aberta, QStringLiteral("88899900012"), "900,00", "99,00", "0,00", "801,00");
}

} // namespace kelm::test::gfip
