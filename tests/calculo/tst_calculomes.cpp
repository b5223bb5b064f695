// Sheets of 2025 and 2026 on a new database, with nothing typed: the tables the upgrade ships,
// the IR on the month's sum at the paying source and by the payment date, the INSS ceiling on
// the base, "Depois" alimony deducted, the R$ 10,00 rule and the warning of a year without
// tables. Tables: INSS 2025 ceiling 8157,41, 2026 8475,55, 11 %; brackets from May 2025
// 2428,81 7,5 % −182,16; 2826,66 15 % −394,16; 3751,06 22,5 % −675,49; 4664,69 27,5 % −908,73;
// simplified discount 607,20; from February 2024 the simplified discount is 564,80 and the
// brackets 2259,21 7,5 % −169,44; 2826,66 15 % −381,44; 3751,06 22,5 % −662,77; 4664,69 27,5 %
// −896,00; 2026 reduction 312,89 up to 5000,00, 978,62 − 13,3145 % of the gross up to 7350,00.
#include "calculo/calculofolha.h"
#include "calculofixture.h"
#include "clirun.h"
#include "common/registertypes.h"
#include "session/login.h"
#include "session/sectorsettings.h"

using namespace kelm;
using namespace kelm::calculo;
using namespace kelm::test;

namespace
{
const QString Cpf = QStringLiteral("11111111111");

QString dia(const char *iso)
{
    return QString::fromLatin1(iso) + QStringLiteral(" 00:00:00");
}
} // namespace

class TestCalculoMes : public QObject, CalculoFixture
{
    Q_OBJECT

    void calcula(int folha)
    {
        CalculoFolha calculo(*m_dm);
        calculo.gravar(calculo.preparar(folha));
    }

private Q_SLOTS:
    void init() { abrir(TabelasOficiais); }
    void cleanup() { fechar(); }

    void umaFolha_data()
    {
        QTest::addColumn<QString>("liquidacao");
        QTest::addColumn<QString>("pagamento");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<Money>("bruto");
        QTest::addColumn<Money>("faltas");
        QTest::addColumn<Money>("pensaoDepois"); // percent; zero: none
        QTest::addColumn<Money>("externo");      // gross received elsewhere in the month
        QTest::addColumn<Money>("inss");
        QTest::addColumn<Money>("ir");
        QTest::addColumn<Money>("pensao");
        const QString ci = TipoCadastro::Autonomo;
        const QString servidor = TipoCadastro::ServidorSemInssComIr;
        // INSS 6000 × 11 % = 660,00 > 607,20; base 5340,00 × 27,5 % = 1468,50 − 908,73 = 559,77
        QTest::newRow("junho de 2025")
            << dia("2025-06-10") << dia("2025-06-15") << ci << reais("6000") << Money() << Money() << Money()
            << reais("660") << reais("559,77") << Money();
        // 559,77 less 978,62 − 6000 × 13,3145 % (798,87) = 179,75 → 380,02
        QTest::newRow("junho de 2026")
            << dia("2026-06-10") << dia("2026-06-15") << ci << reais("6000") << Money() << Money() << Money()
            << reais("660") << reais("380,02") << Money();
        // L = 6000 − 660 = 5340; b = (0,7 × 5340 − 0,3 × 675,49) / 0,9325 = 3791,26 in the 22,5 %
        // bracket; IR 853,0335 → 853,03 − 675,49 = 177,54; pension 30 % × (5340 − 177,54) =
        // 1548,738 → 1548,74
        QTest::newRow("pensão depois 2025")
            << dia("2025-06-10") << dia("2025-06-15") << ci << reais("6000") << Money() << reais("30")
            << Money() << reais("660") << reais("177,54") << reais("1548,74");
        // employed elsewhere at 5000,00 (INSS 509,60): 11 % × (8157,41 − 5000) = 347,3151 → 347,32;
        // deductions 347,32 < simplified 607,20: base 6000 − 607,20 = 5392,80 × 27,5 % = 1483,02 −
        // 908,73 = 574,29
        QTest::newRow("outra fonte, outra alíquota")
            << dia("2025-06-10") << dia("2025-06-15") << ci << reais("6000") << Money() << Money()
            << reais("5000") << reais("347,32") << reais("574,29") << Money();
        // liquidated in April, paid in May 2025: May's brackets. 5000 − 607,20 = 4392,80 × 22,5 % =
        // 988,38 − 675,49 = 312,89 (April's would give 5000 − 564,80 = 4435,20 → 997,92 − 662,77 =
        // 335,15)
        QTest::newRow("paga no mês seguinte")
            << dia("2025-04-30") << dia("2025-05-05") << servidor << reais("5000") << Money() << Money()
            << Money() << Money() << reais("312,89") << Money();
        // liquidated in December 2025, paid in January 2026: the 312,89 is reduced to zero
        QTest::newRow("paga em janeiro de 2026")
            << dia("2025-12-20") << dia("2026-01-05") << servidor << reais("5000") << Money() << Money()
            << Money() << Money() << Money() << Money();
        // absences of 1000,00: taxable 5000; INSS 550,00 < simplified 607,20; base 5000 − 607,20 =
        // 4392,80 × 22,5 % = 988,38 − 675,49 = 312,89
        QTest::newRow("faltas") << dia("2025-06-10") << dia("2025-06-15") << ci << reais("6000")
                                << reais("1000") << Money() << Money() << reais("550") << reais("312,89")
                                << Money();
    }
    void umaFolha()
    {
        QFETCH(QString, liquidacao);
        QFETCH(QString, pagamento);
        QFETCH(QString, tipo);
        QFETCH(Money, bruto);
        QFETCH(Money, faltas);
        QFETCH(Money, pensaoDepois);
        QFETCH(Money, externo);
        pessoa(Cpf, QStringLiteral("ANA"), tipo);
        const int folha = novaFolha(liquidacao, pagamento);
        item(folha, Cpf, tipo, bruto, liquidacao);
        SqlQuery(db(),
                 QStringLiteral("UPDATE tbl_itemfolha SET descfalta_itemfolha = :v WHERE cod_folha = :f"))
            .bind({{QStringLiteral("v"), faltas.toSql()}, {QStringLiteral("f"), folha}})
            .exec();
        if (!pensaoDepois.isZero())
            SqlQuery(db(), QStringLiteral(
                               "INSERT INTO tbl_pessoalpensao (cpf_pessoalpensao, nome_pessoalpensao, "
                               "cod_modcalcpensao, percent_pessoalpensao, cpf_cadpessoal, cod_formapgto, "
                               "numbanco_pessoalpensao) VALUES ('99999999999', 'FILHA', 2, :p, :c, "
                               "'03', '341')"))
                .bind({{QStringLiteral("p"), pensaoDepois.toSql()}, {QStringLiteral("c"), Cpf}})
                .exec();
        if (!externo.isZero())
            SqlQuery(db(),
                     QStringLiteral("INSERT INTO tbl_recebextinss (cpf_cadpessoal, origem_recebextinss, "
                                    "valorreceb_recebeextinss, dt_recebextinss, descInssExt) VALUES "
                                    "(:c, 'EMPREGADOR', :v, :d, 5096000)"))
                .bind({{QStringLiteral("c"), Cpf},
                       {QStringLiteral("v"), externo.toSql()},
                       {QStringLiteral("d"), liquidacao}})
                .exec();
        calcula(folha);
        QTEST(valor(Cpf, QStringLiteral("descinss_itemfolha"), folha), "inss");
        QTEST(valor(Cpf, QStringLiteral("descir_itemfolha"), folha), "ir");
        QTEST(valor(Cpf, QStringLiteral("descpensao_itemfolha"), folha), "pensao");
    }

    // A second sheet of the same payer paid in the same month: the IR of the month's sum, less
    // what the first withheld; the first sheet, closed or calculated, is left as it is.
    void duasFolhasNoMes_data()
    {
        QTest::addColumn<QString>("mes");
        QTest::addColumn<bool>("primeiraFechada");
        QTest::addColumn<Money>("irPrimeira");
        QTest::addColumn<Money>("inss");
        QTest::addColumn<Money>("ir");
        // first 4000,00: INSS 440,00 < 607,20 → 3392,80 × 15 % = 508,92 − 394,16 = 114,76. Second
        // 5000,00: INSS 11 % × min(5000, 8157,41 − 4000) = 457,3151 → 457,32; month base 9000 −
        // 897,32 = 8102,68 × 27,5 % = 2228,237 → 2228,24 − 908,73 = 1319,51 − 114,76 = 1204,75
        QTest::newRow("junho de 2025, primeira fechada")
            << QStringLiteral("2025-06") << true << reais("114,76") << reais("457,32") << reais("1204,75");
        // 2026: the first's 114,76 reduced to 0 (gross ≤ 5000). Second: INSS 11 % × min(5000,
        // 8475,55 − 4000) = 492,3105 → 492,31; base 9000 − 932,31 = 8067,69 × 27,5 % = 2218,61475 →
        // 2218,61 − 908,73 = 1309,88; month gross 9000 > 7350: no reduction
        QTest::newRow("junho de 2026, primeira calculada")
            << QStringLiteral("2026-06") << false << Money() << reais("492,31") << reais("1309,88");
    }
    void duasFolhasNoMes()
    {
        QFETCH(QString, mes);
        QFETCH(bool, primeiraFechada);
        pessoa(Cpf, QStringLiteral("ANA"), TipoCadastro::Autonomo);
        const QString liquidacao = mes + QStringLiteral("-05 00:00:00");
        const int primeira = novaFolha(liquidacao, mes + QStringLiteral("-10 00:00:00"));
        item(primeira, Cpf, TipoCadastro::Autonomo, reais("4000"), liquidacao);
        calcula(primeira);
        QTEST(valor(Cpf, QStringLiteral("descir_itemfolha"), primeira), "irPrimeira");
        if (primeiraFechada)
            SqlQuery(db(),
                     QStringLiteral("UPDATE tbl_folha SET fechada_folha = 1, dtPagDef = :p, dtLiquidDef = :l "
                                    "WHERE cod_folha = :f"))
                .bind({{QStringLiteral("p"), mes + QStringLiteral("-12 00:00:00")},
                       {QStringLiteral("l"), liquidacao},
                       {QStringLiteral("f"), primeira}})
                .exec();
        const QStringList antes = estado(primeira);

        const int segunda =
            novaFolha(mes + QStringLiteral("-20 00:00:00"), mes + QStringLiteral("-25 00:00:00"));
        item(segunda, Cpf, TipoCadastro::Autonomo, reais("5000"), mes + QStringLiteral("-20 00:00:00"));
        const MemoriaCalculo memoria = CalculoFolha(*m_dm).preparar(segunda);
        QVERIFY(memoria.texto().join(u'\n').contains(
            QStringLiteral(
                "soma do mês com as folhas %1 da mesma fonte pagadora: bruto 5.000,00 + 4.000,00 = 9.000,00")
                .arg(primeira)));
        CalculoFolha(*m_dm).gravar(memoria);
        QTEST(valor(Cpf, QStringLiteral("descinss_itemfolha"), segunda), "inss");
        QTEST(valor(Cpf, QStringLiteral("descir_itemfolha"), segunda), "ir");
        QCOMPARE(estado(primeira), antes);
    }

    void dispensaAte10_data()
    {
        QTest::addColumn<bool>("dispensa");
        QTest::addColumn<Money>("irPrimeira");
        QTest::addColumn<Money>("irSegunda");
        // 3100,00 without INSS: 3100 − 607,20 = 2492,80 × 7,5 % = 186,96 − 182,16 = 4,80. Both:
        // 6200 − 607,20 = 5592,80 × 27,5 % = 1538,02 − 908,73 = 629,29, less what the first withheld
        QTest::newRow("retém") << false << reais("4,80") << reais("624,49");
        QTest::newRow("dispensa e leva à soma") << true << Money() << reais("629,29");
    }
    void dispensaAte10()
    {
        QFETCH(bool, dispensa);
        SectorSettings(db()).setDispensaIrAte10(dispensa);
        const QString tipo = TipoCadastro::ServidorSemInssComIr;
        pessoa(Cpf, QStringLiteral("ANA"), tipo);
        const int primeira = novaFolha(dia("2025-07-01"), dia("2025-07-05"));
        item(primeira, Cpf, tipo, reais("3100"), dia("2025-07-01"));
        const MemoriaCalculo memoria = CalculoFolha(*m_dm).preparar(primeira);
        QCOMPARE(memoria.texto().join(u'\n').contains(QStringLiteral("dispensada a retenção")), dispensa);
        CalculoFolha(*m_dm).gravar(memoria);
        const int segunda = novaFolha(dia("2025-07-15"), dia("2025-07-20"));
        item(segunda, Cpf, tipo, reais("3100"), dia("2025-07-15"));
        calcula(segunda);
        QTEST(valor(Cpf, QStringLiteral("descir_itemfolha"), primeira), "irPrimeira");
        QTEST(valor(Cpf, QStringLiteral("descir_itemfolha"), segunda), "irSegunda");
    }

    void anoSemTabelas()
    {
        pessoa(Cpf, QStringLiteral("ANA"), TipoCadastro::Autonomo);
        const int folha = novaFolha(dia("2027-03-05"), dia("2027-03-10"));
        item(folha, Cpf, TipoCadastro::Autonomo, reais("1000"), dia("2027-03-05"));
        const MemoriaCalculo memoria = CalculoFolha(*m_dm).preparar(folha);
        QCOMPARE(
            memoria.avisos,
            (QStringList{
                QStringLiteral("As tabelas de INSS de 2027 não estão cadastradas: o cálculo usa a tabela "
                               "vigente a partir de 01/01/2026. Cadastre-as em Ferramentas > Tabelas de "
                               "INSS e IR."),
                QStringLiteral("As tabelas do IR de 2027 não estão cadastradas: o cálculo usa as tabelas "
                               "vigentes a partir de 01/01/2026. Cadastre-as em Ferramentas > Tabelas de "
                               "INSS e IR.")}));
        QVERIFY(memoria.texto().at(1).startsWith(QStringLiteral("ATENÇÃO: As tabelas de INSS de 2027")));

        storePassword(*m_dm, QStringLiteral("ADMINISTRADOR"), QStringLiteral("segredo1"));
        const QStringList comando{QStringLiteral("folha"),  QStringLiteral("calcular"),
                                  QString::number(folha),   QStringLiteral("--confirm"),
                                  QStringLiteral("--user"), QStringLiteral("ADMINISTRADOR")};
        const CliRun recusado = runKelmCli(m_folder->path(), comando, QStringLiteral("segredo1"));
        QVERIFY(recusado.exitCode != 0);
        QVERIFY2(recusado.err.contains(QStringLiteral("use --yes")), qPrintable(recusado.err));
        QCOMPARE(valor(Cpf, QStringLiteral("salliq_itemfolha"), folha), Money());
        const CliRun gravado = runKelmCli(m_folder->path(), comando + QStringList{QStringLiteral("--yes")},
                                          QStringLiteral("segredo1"));
        QVERIFY2(gravado.exitCode == 0, qPrintable(gravado.err));
        // 1000 × 11 % = 110,00; 1000 − 607,20 below the first bracket
        QCOMPARE(valor(Cpf, QStringLiteral("salliq_itemfolha"), folha), reais("890"));
    }
};

QTEST_GUILESS_MAIN(TestCalculoMes)
#include "tst_calculomes.moc"
