// The calculation of a sheet on a real database: the month's other payments, the pension
// tables, amounts typed elsewhere, the table valid on the liquidation date, one transaction.
#include "calculo/calculofolha.h"
#include "calculofixture.h"
#include "clirun.h"
#include "common/registertypes.h"
#include "session/login.h"

#include <QSqlRecord>

using namespace kelm;
using namespace kelm::calculo;
using namespace kelm::test;

namespace
{
const QString CpfA = QStringLiteral("11111111111");
const QString CpfB = QStringLiteral("22222222222");
const QString CpfC = QStringLiteral("33333333333");
const QString CpfD = QStringLiteral("44444444444");
const QString CpfE = QStringLiteral("55555555555");
} // namespace

class TestCalculoFolha : public QObject, CalculoFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        abrir();
        // A: over the ceiling with two dependants.
        pessoa(CpfA, QStringLiteral("ANA"), TipoCadastro::Autonomo, 2);
        item(m_folha, CpfA, TipoCadastro::Autonomo, reais("3000"));
        // B: external receipts in March already at the ceiling.
        pessoa(CpfB, QStringLiteral("BIA"), TipoCadastro::Autonomo);
        item(m_folha, CpfB, TipoCadastro::Autonomo, reais("2000"));
        execSql(db(), QStringLiteral("INSERT INTO tbl_recebextinss (cpf_cadpessoal, origem_recebextinss, "
                                     "valorreceb_recebeextinss, dt_recebextinss, descInssExt) VALUES "
                                     "('22222222222', 'OUTRA', 28015600, '2024-03-31 00:00:00', 3081700), "
                                     "('22222222222', 'ABRIL', 10000000, '2024-04-01 00:00:00', 1100000)"));
        // C: another sheet liquidated in the same month already discounted 200,00.
        pessoa(CpfC, QStringLiteral("CAIO"), TipoCadastro::Autonomo);
        item(m_folha, CpfC, TipoCadastro::Autonomo, reais("2000"));
        const int outra = novaFolha(QStringLiteral("2024-03-20 00:00:00"));
        item(outra, CpfC, TipoCadastro::Autonomo, reais("1818,18"), QStringLiteral("2024-03-20 00:00:00"));
        execSql(db(), QStringLiteral("UPDATE tbl_itemfolha SET descinss_itemfolha = 2000000 WHERE cod_folha = ") +
                          QString::number(outra));
        // D: exempt scholarship.
        pessoa(CpfD, QStringLiteral("DEA"), TipoCadastro::BolsistaIsentoIr);
        item(m_folha, CpfD, TipoCadastro::BolsistaIsentoIr, reais("1500"));
        // E: a pension "Antes" (mode 1) of 30 %.
        pessoa(CpfE, QStringLiteral("EVA"), TipoCadastro::Autonomo);
        item(m_folha, CpfE, TipoCadastro::Autonomo, reais("3000"));
        execSql(db(), QStringLiteral("INSERT INTO tbl_pessoalpensao (cpf_pessoalpensao, nome_pessoalpensao, "
                                     "cod_modcalcpensao, percent_pessoalpensao, cpf_cadpessoal, cod_formapgto, "
                                     "numbanco_pessoalpensao) VALUES ('99999999999', 'FILHA', 1, 300000, "
                                     "'55555555555', '03', '341')"));
    }
    void cleanup() { fechar(); }

    void gravaCadaItem_data()
    {
        QTest::addColumn<QString>("cpf");
        QTest::addColumn<Money>("inss");
        QTest::addColumn<Money>("ir");
        QTest::addColumn<Money>("pensao");
        QTest::addColumn<Money>("liquido");
        // INSS 3000 × 11 % = 330,00 > 2801,56 × 11 % = 308,17 → 308,17; base 3000 − 308,17 − 2 × 132,05
        // = 2427,73 × 15 % = 364,1595 → 364,16 − 197,05 = 167,11; net 3000 − 308,17 − 167,11 = 2524,72
        QTest::newRow("acima do teto, dependentes")
            << CpfA << reais("308,17") << reais("167,11") << Money() << reais("2524,72");
        // March receipts discounted 308,17 already (the April one does not count): INSS 0;
        // base 2000 × 15 % = 300,00 − 197,05 = 102,95; net 1897,05
        QTest::newRow("externos no teto") << CpfB << Money() << reais("102,95") << Money() << reais("1897,05");
        // 308,17 − 200,00 = 108,17 left; base 2000 − 108,17 = 1891,83 × 15 % = 283,7745 → 283,77
        // − 197,05 = 86,72; net 2000 − 108,17 − 86,72 = 1805,11
        QTest::newRow("outra folha no mês") << CpfC << reais("108,17") << reais("86,72") << Money()
                                            << reais("1805,11");
        QTest::newRow("bolsista isento") << CpfD << Money() << Money() << Money() << reais("1500");
        // INSS 308,17; pension 30 % × 2691,83 = 807,549 → 807,55; base 3000 − 308,17 − 807,55 = 1884,28
        // × 15 % = 282,642 → 282,64 − 197,05 = 85,59; net 3000 − 308,17 − 85,59 − 807,55 = 1798,69
        QTest::newRow("pensão antes") << CpfE << reais("308,17") << reais("85,59") << reais("807,55")
                                      << reais("1798,69");
    }
    void gravaCadaItem()
    {
        QFETCH(QString, cpf);
        CalculoFolha calculo(*m_dm);
        calculo.gravar(calculo.preparar(m_folha));
        QTEST(valor(cpf, QStringLiteral("descinss_itemfolha")), "inss");
        QTEST(valor(cpf, QStringLiteral("descir_itemfolha")), "ir");
        QTEST(valor(cpf, QStringLiteral("descpensao_itemfolha")), "pensao");
        QTEST(valor(cpf, QStringLiteral("salliq_itemfolha")), "liquido");
    }

    void detalhesDoItem()
    {
        CalculoFolha calculo(*m_dm);
        calculo.gravar(calculo.preparar(m_folha));
        // the March receipts' gross, for the GFIP's occurrence
        QCOMPARE(valor(CpfB, QStringLiteral("recebextinss_itemfolha")), reais("2801,56"));
        // 2 × 132,05
        QCOMPARE(valor(CpfA, QStringLiteral("descdepend_itemfolha")), reais("264,10"));
        // the organisation's 20 % of 3000,00
        QCOMPARE(valor(CpfA, QStringLiteral("valorinss_itemfolha")), reais("600"));
        const Money pensao = Money::fromSql(
            SqlQuery(db(), QStringLiteral("SELECT valorpensao_itemfolhapensao FROM tbl_itemfolhapensao WHERE "
                                          "cod_folha = :f AND cpf_pessoalpensao = '99999999999'"))
                .bind(QStringLiteral("f"), m_folha)
                .scalar());
        QCOMPARE(pensao, reais("807,55"));
        QVERIFY(auditRows(*m_dm).contains(
            QStringLiteral("ana | Cálculo de retenções da folha; Código da Folha: %1; Itens calculados: 5;")
                .arg(m_folha)));
    }

    void previaNaoGrava()
    {
        const MemoriaCalculo memoria = CalculoFolha(*m_dm).preparar(m_folha);
        QCOMPARE(memoria.calculados(), 5);
        QVERIFY(memoria.texto().join(u'\n').contains(
            QStringLiteral("base restante até o teto 2.801,56; base 2.801,56 × alíquota → INSS 308,17")));
        QCOMPARE(valor(CpfA, QStringLiteral("salliq_itemfolha")), Money());
    }

    void recalculoSubstituiEMantemOsDigitados()
    {
        CalculoFolha calculo(*m_dm);
        calculo.gravar(calculo.preparar(m_folha));
        // A's gross changes; D's amounts are typed by hand afterwards.
        execSql(db(), QStringLiteral("UPDATE tbl_itemfolha SET salbruto_itemfolha = 10000000 WHERE cpf_cadpessoal = "
                                     "'11111111111'"));
        execSql(db(), QStringLiteral("UPDATE tbl_itemfolha SET salliq_itemfolha = 14000000, outrodesc_itemfolha = "
                                     "1000000 WHERE cpf_cadpessoal = '44444444444'"));
        const MemoriaCalculo memoria = calculo.preparar(m_folha);
        calculo.gravar(memoria);
        // 1000,00 × 11 % = 110,00; base 1000 − 110 − 264,10 below the first bracket
        QCOMPARE(valor(CpfA, QStringLiteral("descinss_itemfolha")), reais("110"));
        QCOMPARE(valor(CpfA, QStringLiteral("salliq_itemfolha")), reais("890"));
        QCOMPARE(valor(CpfD, QStringLiteral("salliq_itemfolha")), reais("1400"));
        QVERIFY(memoria.texto().join(u'\n').contains(QStringLiteral("Valores informados manualmente: mantidos")));
    }

    void valoresDeOutroProgramaSaoMantidos()
    {
        execSql(db(), QStringLiteral("UPDATE tbl_itemfolha SET descir_itemfolha = 500000, salliq_itemfolha = "
                                     "29500000 WHERE cpf_cadpessoal = '11111111111'"));
        CalculoFolha calculo(*m_dm);
        calculo.gravar(calculo.preparar(m_folha));
        QCOMPARE(valor(CpfA, QStringLiteral("descir_itemfolha")), reais("50"));
        QCOMPARE(valor(CpfA, QStringLiteral("salliq_itemfolha")), reais("2950"));
    }

    void folhaAntesDaPrimeiraTabela()
    {
        const int antiga = novaFolha(QStringLiteral("2001-01-01 00:00:00"));
        item(antiga, CpfA, TipoCadastro::Autonomo, reais("1000"), QStringLiteral("2001-01-01 00:00:00"));
        try {
            CalculoFolha(*m_dm).preparar(antiga);
            QFAIL("calculated before the first table row");
        } catch (const TabelaImpostoErro &erro) {
            QVERIFY2(erro.message().startsWith(QStringLiteral("Não há tabela de INSS vigente em 01/01/2001")),
                     qPrintable(erro.message()));
        }
        QCOMPARE(valor(CpfA, QStringLiteral("salliq_itemfolha"), antiga), Money());
    }

    void folhaFechadaNaoECalculada()
    {
        execSql(db(), QStringLiteral("UPDATE tbl_folha SET fechada_folha = 1"));
        QVERIFY_THROWS_EXCEPTION(CalculoErro, CalculoFolha(*m_dm).preparar(m_folha));
    }

    void dadosMudaramDepoisDaPrevia()
    {
        CalculoFolha calculo(*m_dm);
        const MemoriaCalculo previa = calculo.preparar(m_folha);
        execSql(db(), QStringLiteral("UPDATE tbl_itemfolha SET salbruto_itemfolha = 10000000 WHERE cpf_cadpessoal = "
                                     "'11111111111'"));
        QVERIFY_THROWS_EXCEPTION(CalculoErro, calculo.gravar(previa));
        QCOMPARE(valor(CpfA, QStringLiteral("salliq_itemfolha")), Money());
    }

    void linhaDeComando()
    {
        storePassword(*m_dm, QStringLiteral("ADMINISTRADOR"), QStringLiteral("segredo1"));
        const QString folha = QString::number(m_folha);
        const QStringList usuario{QStringLiteral("--user"), QStringLiteral("ADMINISTRADOR")};
        CliRun previa = runKelmCli(m_folder->path(),
                                   QStringList{QStringLiteral("folha"), QStringLiteral("calcular"), folha} + usuario,
                                   QStringLiteral("segredo1"));
        QVERIFY2(previa.exitCode == 0, qPrintable(previa.err));
        QVERIFY(previa.out.contains(QStringLiteral("Memória de cálculo da folha ") + folha));
        QCOMPARE(valor(CpfA, QStringLiteral("salliq_itemfolha")), Money());
        // The 2006 and 2007 tables for a payment of 2024: said, and written only with --yes.
        QVERIFY(
            previa.out.contains(QStringLiteral("ATENÇÃO: As tabelas de INSS de 2024 não estão cadastradas")));
        CliRun grava = runKelmCli(m_folder->path(),
                                  QStringList{QStringLiteral("folha"), QStringLiteral("calcular"), folha,
                                              QStringLiteral("--confirm"), QStringLiteral("--yes")} +
                                      usuario,
                                  QStringLiteral("segredo1"));
        QVERIFY2(grava.exitCode == 0, qPrintable(grava.err));
        QCOMPARE(valor(CpfA, QStringLiteral("salliq_itemfolha")), reais("2524,72"));
    }
};

QTEST_GUILESS_MAIN(TestCalculoFolha)
#include "tst_calculofolha.moc"
