// Closing a sheet: its refusals, reopening, and the declarations it feeds, which must come
// out as they do for the same sheet written into the database by another program.
#include "../reports/printedreport.h"
#include "calculo/calculofolha.h"
#include "calculo/fechamentofolha.h"
#include "calculofixture.h"
#include "clirun.h"
#include "common/registertypes.h"
#include "files/dirfconsulta.h"
#include "files/dirfregistros.h"
#include "files/gfip.h"
#include "files/gfiparquivo.h"
#include "payroll/tdmfolha.h"
#include "reports/comprovantepagamento.h"
#include "reports/rendimentos.h"
#include "scriptedinteraction.h"
#include "session/login.h"

using namespace kelm;
using namespace kelm::calculo;
using namespace kelm::test;

Q_DECLARE_METATYPE(kelm::Interaction::Answer)

namespace
{
const QString CpfA = QStringLiteral("11111111111");
const QString CpfB = QStringLiteral("22222222222");
const QString CpfD = QStringLiteral("44444444444");
const QString CpfS = QStringLiteral("55555555555");

// What a month's declarations read: both DIRF files, the GFIP file of March and the
// income statements of the year.
struct Declaracoes {
    QByteArray dirfTributavel;
    QByteArray dirfIsento;
    QByteArray gfip;
    QString rendimentos;
};

Declaracoes declaracoes(TdmPrincipal &dm)
{
    Declaracoes d;
    const DirfSomas somas = dirfSomas(dm.connection(), 2024);
    d.dirfTributavel = dirfArquivoTributavel(somas.tributaveis);
    d.dirfIsento = dirfArquivoIsento(somas.isentas);
    const GfipCompetencia marco = *GfipCompetencia::from(3, 2024);
    d.gfip = gfip::montaArquivo(marco, QStringLiteral("CONTATO"), consultaGfip(dm.connection(), marco));
    d.rendimentos = printReport(buildRendimentosTodosReport(dm, QStringLiteral("2024"))).text;
    return d;
}

} // namespace

class TestFechamentoFolha : public QObject, CalculoFixture
{
    Q_OBJECT

    // A: over the ceiling with two dependants; B: external receipts at the ceiling;
    // D: exempt scholarship.
    void folhaDoMes()
    {
        pessoa(CpfA, QStringLiteral("ANA"), TipoCadastro::Autonomo, 2);
        item(m_folha, CpfA, TipoCadastro::Autonomo, reais("3000"));
        pessoa(CpfB, QStringLiteral("BIA"), TipoCadastro::Autonomo);
        item(m_folha, CpfB, TipoCadastro::Autonomo, reais("2000"));
        execSql(db(), QStringLiteral("INSERT INTO tbl_recebextinss (cpf_cadpessoal, origem_recebextinss, "
                                     "valorreceb_recebeextinss, dt_recebextinss, descInssExt) VALUES "
                                     "('22222222222', 'OUTRA', 28015600, '2024-03-15 00:00:00', 3081700)"));
        pessoa(CpfD, QStringLiteral("DEA"), TipoCadastro::BolsistaIsentoIr);
        item(m_folha, CpfD, TipoCadastro::BolsistaIsentoIr, reais("1500"));
    }

    void calcular()
    {
        CalculoFolha calculo(*m_dm);
        calculo.gravar(calculo.preparar(m_folha));
    }

    // The official tables; a servant's sheet of 5.000,00 liquidated on 30/04/2025, calculated.
    int folha2025(const QString &pagamentoPrevisto, const Money &outrosDescontos = {})
    {
        fechar();
        abrir(TabelasOficiais);
        pessoa(CpfS, QStringLiteral("SARA"), TipoCadastro::ServidorSemInssComIr);
        const int folha = novaFolha(QStringLiteral("2025-04-30 00:00:00"), pagamentoPrevisto);
        item(folha, CpfS, TipoCadastro::ServidorSemInssComIr, reais("5000"),
             QStringLiteral("2025-04-30 00:00:00"));
        SqlQuery(db(),
                 QStringLiteral("UPDATE tbl_itemfolha SET outrodesc_itemfolha = :o WHERE cod_folha = :f"))
            .bind({{QStringLiteral("o"), outrosDescontos.toSql()}, {QStringLiteral("f"), folha}})
            .exec();
        CalculoFolha calculo(*m_dm);
        calculo.gravar(calculo.preparar(folha));
        return folha;
    }

    const DatasFechamento m_datas{QDate(2024, 3, 8), QDate(2024, 3, 6)};
    ScriptedInteraction m_ui;

private Q_SLOTS:
    void init()
    {
        abrir();
        folhaDoMes();
        m_ui.clear();
    }
    void cleanup() { fechar(); }

    void recusaItensSemCalculo()
    {
        try {
            FechamentoFolha(*m_dm, m_ui).fechar(m_folha, m_datas);
            QFAIL("closed a sheet that was not calculated");
        } catch (const FechamentoErro &erro) {
            QVERIFY2(erro.message().contains(QStringLiteral("11111111111 - ANA")),
                     qPrintable(erro.message()));
        }
        QCOMPARE(SqlQuery(db(), QStringLiteral("SELECT fechada_folha FROM tbl_folha WHERE cod_folha = :f"))
                     .bind(QStringLiteral("f"), m_folha)
                     .scalar()
                     .toInt(),
                 0);
    }

    void recusaItemAlteradoDepoisDoCalculo()
    {
        calcular();
        execSql(db(), QStringLiteral(
                          "UPDATE tbl_itemfolha SET salbruto_itemfolha = 10000000 WHERE cpf_cadpessoal = "
                          "'11111111111'"));
        QVERIFY_THROWS_EXCEPTION(FechamentoErro, FechamentoFolha(*m_dm, m_ui).fechar(m_folha, m_datas));
    }

    void folhaDuplicadaPrecisaDeNovoCalculo()
    {
        calcular();
        const std::optional<int> copia = TdmFolha(*m_dm, m_ui).duplicar(m_folha, [](int) { return true; });
        QVERIFY(copia);
        // the copy carries the source's amounts, which are not a calculation of the copy
        QVERIFY_THROWS_EXCEPTION(FechamentoErro, FechamentoFolha(*m_dm, m_ui).fechar(*copia, m_datas));
        CalculoFolha calculo(*m_dm);
        const MemoriaCalculo memoria = calculo.preparar(*copia);
        QCOMPARE(memoria.calculados(), 3);
        calculo.gravar(memoria);
        QVERIFY(FechamentoFolha(*m_dm, m_ui).fechar(*copia, m_datas));
    }

    void recusaLiquidoNegativo()
    {
        // other discounts of 2000,00 on D's 1500,00
        execSql(db(), QStringLiteral(
                          "UPDATE tbl_itemfolha SET outrodesc_itemfolha = 20000000 WHERE cpf_cadpessoal = "
                          "'44444444444'"));
        calcular();
        try {
            FechamentoFolha(*m_dm, m_ui).fechar(m_folha, m_datas);
            QFAIL("closed a sheet with a negative net");
        } catch (const FechamentoErro &erro) {
            QVERIFY2(erro.message().startsWith(
                         QStringLiteral("A folha %1 tem itens com líquido negativo").arg(m_folha)),
                     qPrintable(erro.message()));
        }
    }

    void recusaQuemNaoEAdministrador()
    {
        calcular();
        m_dm->iniciarSessao(QStringLiteral("rui"), NivelUsuario);
        QVERIFY_THROWS_EXCEPTION(FechamentoErro, FechamentoFolha(*m_dm, m_ui).fechar(m_folha, m_datas));
    }

    void recusaLiquidacaoDepoisDoPagamento()
    {
        calcular();
        QVERIFY_THROWS_EXCEPTION(
            FechamentoErro,
            FechamentoFolha(*m_dm, m_ui).fechar(m_folha, {QDate(2024, 3, 5), QDate(2024, 3, 6)}));
    }

    // Calculated for a liquidation on 06/03/2024 and a payment on 08/03/2024.
    void outroMesPerguntaAntes_data()
    {
        QTest::addColumn<QDate>("pagamento");
        QTest::addColumn<QDate>("liquidacao");
        QTest::addColumn<QString>("pergunta");
        QTest::addColumn<QString>("tipo"); // a yes/no question, or Sim/Não/Cancelar answered "Cancelar"
        QTest::newRow("liquidação em abril")
            << QDate(2024, 4, 8) << QDate(2024, 4, 2)
            << QStringLiteral("o teto do INSS do mês pode não ter sido respeitado")
            << QStringLiteral("confirm");
        QTest::newRow("pagamento em abril")
            << QDate(2024, 4, 1) << QDate(2024, 3, 6)
            << QStringLiteral("O IR da folha %1 foi calculado para o pagamento em "
                              "03/2024, e o pagamento definitivo é em 04/2024")
            << QStringLiteral("ask");
    }
    void outroMesPerguntaAntes()
    {
        QFETCH(QDate, pagamento);
        QFETCH(QDate, liquidacao);
        QFETCH(QString, pergunta);
        QFETCH(QString, tipo);
        calcular();
        if (tipo == QStringLiteral("confirm"))
            m_ui.confirmAnswers.enqueue(false);
        else
            m_ui.askAnswers.enqueue(Interaction::Answer::Cancel);
        QVERIFY(!FechamentoFolha(*m_dm, m_ui).fechar(m_folha, {pagamento, liquidacao}));
        QCOMPARE(m_ui.messages.size(), 1);
        QCOMPARE(m_ui.messages.first().kind, tipo);
        QVERIFY2(m_ui.messages.first().text.contains(pergunta.arg(m_folha)),
                 qPrintable(m_ui.messages.first().text));
        QCOMPARE(SqlQuery(db(), QStringLiteral("SELECT fechada_folha FROM tbl_folha WHERE cod_folha = :f"))
                     .bind(QStringLiteral("f"), m_folha)
                     .scalar()
                     .toInt(),
                 0);
    }

    // A servant without INSS, 5.000,00, no dependants, liquidated on 30/04/2025 and expected to
    // be paid on 30/04/2025, is calculated with the brackets of 02/2024: deductions 0 are less
    // than the simplified discount 564,80, base 5.000,00 − 564,80 = 4.435,20; × 22,5 % = 997,92;
    // − 662,77 = 335,15. Paid on 05/05/2025 instead, the brackets of 05/2025: 5.000,00 − 607,20
    // = 4.392,80; × 22,5 % = 988,38; − 675,49 = 312,89.
    void pagamentoEmOutroMesOfereceRecalculo_data()
    {
        QTest::addColumn<Interaction::Answer>("resposta");
        QTest::addColumn<bool>("fechada");
        QTest::addColumn<Money>("ir");
        QTest::newRow("Sim: recalcula e fecha") << Interaction::Answer::Yes << true << reais("312,89");
        QTest::newRow("Não: fecha como calculada") << Interaction::Answer::No << true << reais("335,15");
        QTest::newRow("Cancelar: nada muda") << Interaction::Answer::Cancel << false << reais("335,15");
    }
    void pagamentoEmOutroMesOfereceRecalculo()
    {
        QFETCH(Interaction::Answer, resposta);
        QFETCH(bool, fechada);
        QFETCH(Money, ir);
        const int folha = folha2025(QStringLiteral("2025-04-30 00:00:00"));
        QCOMPARE(valor(CpfS, QStringLiteral("descir_itemfolha"), folha), reais("335,15"));

        m_ui.askAnswers.enqueue(resposta);
        QCOMPARE(FechamentoFolha(*m_dm, m_ui).fechar(folha, {QDate(2025, 5, 5), QDate(2025, 4, 30)}),
                 fechada);
        QCOMPARE(m_ui.messages.size(), 1);
        QCOMPARE(m_ui.messages.first().kind, QStringLiteral("ask"));
        QVERIFY2(m_ui.messages.first().text.contains(
                     QStringLiteral("Deseja recalcular as retenções para o pagamento em 05/05/2025")),
                 qPrintable(m_ui.messages.first().text));
        QCOMPARE(valor(CpfS, QStringLiteral("descir_itemfolha"), folha), ir);
        // net = 5.000,00 − IR
        QCOMPARE(valor(CpfS, QStringLiteral("salliq_itemfolha"), folha), reais("5000") - ir);
        QCOMPARE(SqlQuery(db(), QStringLiteral("SELECT fechada_folha FROM tbl_folha WHERE cod_folha = :f"))
                     .bind(QStringLiteral("f"), folha)
                     .scalar()
                     .toInt(),
                 fechada ? 1 : 0);
        QCOMPARE(auditRows(*m_dm).contains(
                     QStringLiteral("ana | Cálculo de retenções da folha no fechamento; Código da Folha: %1; "
                                    "Pagamento: 05/05/2025; Itens calculados: 1;")
                         .arg(folha)),
                 resposta == Interaction::Answer::Yes);
    }

    // Expected on 05/05/2025 (IR 312,89, above) with other discounts of 4.687,11: net 0,00.
    // Paid on 30/04/2025 the IR is 335,15 and the net 5.000,00 − 335,15 − 4.687,11 = −22,26:
    // the closing is refused and the recalculation undone with it.
    void recalculoComLiquidoNegativoNaoFecha()
    {
        const int folha = folha2025(QStringLiteral("2025-05-05 00:00:00"), reais("4687,11"));
        QCOMPARE(valor(CpfS, QStringLiteral("descir_itemfolha"), folha), reais("312,89"));
        const QStringList antes = estado(folha);
        m_ui.askAnswers.enqueue(Interaction::Answer::Yes);
        try {
            FechamentoFolha(*m_dm, m_ui).fechar(folha, {QDate(2025, 4, 30), QDate(2025, 4, 30)});
            QFAIL("closed a sheet whose recalculation left a negative net");
        } catch (const FechamentoErro &erro) {
            QVERIFY2(erro.message().contains(QStringLiteral("55555555555 - SARA")),
                     qPrintable(erro.message()));
        }
        QCOMPARE(estado(folha), antes);
    }

    // kelm-cli: without --recalcular or --yes the question is answered "Cancelar"; --recalcular
    // answers "Sim".
    void linhaDeComandoRecalcula()
    {
        const int folha = folha2025(QStringLiteral("2025-04-30 00:00:00"));
        storePassword(*m_dm, QStringLiteral("ADMINISTRADOR"), QStringLiteral("segredo1"));
        const QStringList argumentos{
            QStringLiteral("folha"),       QStringLiteral("fechar"),     QString::number(folha),
            QStringLiteral("--pagamento"), QStringLiteral("05/05/2025"), QStringLiteral("--liquidacao"),
            QStringLiteral("30/04/2025"),  QStringLiteral("--user"),     QStringLiteral("ADMINISTRADOR")};
        const CliRun recusa = runKelmCli(m_folder->path(), argumentos, QStringLiteral("segredo1"));
        QVERIFY2(recusa.exitCode != 0, qPrintable(recusa.out));
        QVERIFY2(recusa.err.contains(QStringLiteral("use --recalcular")), qPrintable(recusa.err));
        QCOMPARE(valor(CpfS, QStringLiteral("descir_itemfolha"), folha), reais("335,15"));

        const CliRun recalcula =
            runKelmCli(m_folder->path(), argumentos + QStringList{QStringLiteral("--recalcular")},
                       QStringLiteral("segredo1"));
        QVERIFY2(recalcula.exitCode == 0, qPrintable(recalcula.err));
        QCOMPARE(valor(CpfS, QStringLiteral("descir_itemfolha"), folha), reais("312,89"));
        QCOMPARE(SqlQuery(db(), QStringLiteral("SELECT fechada_folha FROM tbl_folha WHERE cod_folha = :f"))
                     .bind(QStringLiteral("f"), folha)
                     .scalar()
                     .toInt(),
                 1);
    }

    void fecharEReabrirRestauraAFolha()
    {
        calcular();
        const QStringList antes = estado(m_folha);
        QVERIFY(FechamentoFolha(*m_dm, m_ui).fechar(m_folha, m_datas));
        QCOMPARE(SqlQuery(db(),
                          QStringLiteral("SELECT fechada_folha || ' ' || dtPagDef || ' ' || dtLiquidDef FROM "
                                         "tbl_folha WHERE cod_folha = :f"))
                     .bind(QStringLiteral("f"), m_folha)
                     .scalar()
                     .toString(),
                 QStringLiteral("1 2024-03-08 00:00:00 2024-03-06 00:00:00"));
        QVERIFY(auditRows(*m_dm).contains(
            QStringLiteral(
                "ana | Fechamento de folha de pagamento; Código da Folha: %1; Pagamento: 08/03/2024; "
                "Liquidação: 06/03/2024;")
                .arg(m_folha)));
        QVERIFY_THROWS_EXCEPTION(FechamentoErro, FechamentoFolha(*m_dm, m_ui).fechar(m_folha, m_datas));

        m_ui.confirmAnswers.enqueue(true);
        QVERIFY(TdmFolha(*m_dm, m_ui).reabrir(m_folha));
        QCOMPARE(estado(m_folha), antes);
    }

    void comprovanteDeFolhaAbertaEPrevia()
    {
        calcular();
        const PrintedReport aberta = printReport(buildComprovanteReport(*m_dm, m_folha));
        QCOMPARE(aberta.pages, 3);
        for (const QString &pagina : aberta.pageTexts)
            QVERIFY2(pagina.contains(QStringLiteral("PRÉVIA!")), qPrintable(pagina));
        QVERIFY(aberta.text.contains(QStringLiteral("Líquido 2.524,72")));
        QVERIFY(FechamentoFolha(*m_dm, m_ui).fechar(m_folha, m_datas));
        QVERIFY(
            !printReport(buildComprovanteReport(*m_dm, m_folha)).text.contains(QStringLiteral("PRÉVIA!")));
    }

    // The same month written straight into another database, amounts worked by hand:
    // A: INSS 308,17 (ceiling), IR (3000 − 308,17 − 264,10 = 2427,73 × 15 % = 364,16 − 197,05)
    // 167,11, net 2524,72; B: INSS 0 (receipts at the ceiling), IR 2000 × 15 % − 197,05 = 102,95,
    // net 1897,05, other sources 2801,56; D: exempt, net 1500,00.
    void declaracoesIguaisAsDeUmaFolhaGravadaDiretamente()
    {
        calcular();
        QVERIFY(FechamentoFolha(*m_dm, m_ui).fechar(m_folha, m_datas));
        const Declaracoes kelm = declaracoes(*m_dm);
        QVERIFY(kelm.dirfTributavel.contains("11111111111"));
        QVERIFY(kelm.gfip.contains("ANA"));
        QVERIFY(kelm.rendimentos.contains(QStringLiteral("ANA")));

        fechar();
        abrir();
        folhaDoMes();
        for (const auto &[cpf, inss, ir, liquido, externo] :
             {std::tuple{CpfA, 3081700, 1671100, 25247200, 0},
              std::tuple{CpfB, 0, 1029500, 18970500, 28015600}, std::tuple{CpfD, 0, 0, 15000000, 0}})
            SqlQuery(db(), QStringLiteral(
                               "UPDATE tbl_itemfolha SET descinss_itemfolha = :i, descir_itemfolha = :r, "
                               "salliq_itemfolha = :l, recebextinss_itemfolha = :e WHERE "
                               "cpf_cadpessoal = :c"))
                .bind({{QStringLiteral("i"), inss},
                       {QStringLiteral("r"), ir},
                       {QStringLiteral("l"), liquido},
                       {QStringLiteral("e"), externo},
                       {QStringLiteral("c"), cpf}})
                .exec();
        execSql(db(),
                QStringLiteral("UPDATE tbl_folha SET fechada_folha = 1, dtPagDef = '2024-03-08 00:00:00', "
                               "dtLiquidDef = '2024-03-06 00:00:00'"));
        const Declaracoes direta = declaracoes(*m_dm);

        QCOMPARE(kelm.dirfTributavel, direta.dirfTributavel);
        QCOMPARE(kelm.dirfIsento, direta.dirfIsento);
        QCOMPARE(kelm.gfip, direta.gfip);
        QCOMPARE(kelm.rendimentos, direta.rendimentos);
    }
};

QTEST_MAIN(TestFechamentoFolha)
#include "tst_fechamentofolha.moc"
