#include "tst_folhafixture.h"

using namespace kelm;
using namespace kelm::test;

class TestFolha : public QObject, private FolhaFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void storeChecksInOrder_data();
    void storeChecksInOrder();
    void processNumberIsPadded_data();
    void processNumberIsPadded();
    void everyStoreMovesTheDatesAndTheItemsLiquidation();
    void closedSheetChange_data();
    void closedSheetChange();
    void projectQuestionOnlyWithoutLink();
    void search_data();
    void search();
    void listOrderLastsAcrossModules_data();
    void listOrderLastsAcrossModules();
};

void TestFolha::storeChecksInOrder_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<int>("pagador"); // 0: none chosen
    QTest::addColumn<QString>("processo");
    QTest::addColumn<QString>("periodo");
    QTest::addColumn<QDate>("inicio");
    QTest::addColumn<QDate>("fim");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");

    const QDate d1(2024, 3, 1);
    const QDate d2(2024, 3, 31);
    const QString nome = QStringLiteral("Nome da Folha");
    const QString mes = QStringLiteral("Março");
    const QString mesMsg = QStringLiteral("Você precisa escolher o mês referência.");
    QTest::newRow("all missing: name first")
        << false << QString() << 0 << QString() << QString() << QDate() << QDate() << CampoNomeFolha
        << QStringLiteral("Você precisa digitar um Nome para a Folha de Pagamento.");
    QTest::newRow("payer before process")
        << false << nome << 0 << QString() << mes << d1 << d2 << CampoFontePagadora
        << QStringLiteral("Você precisa escolher uma Fonte Pagadora.");
    QTest::newRow("blank process") << false << nome << 1 << QStringLiteral("   ") << QString() << d1 << d2
                                   << CampoProcesso
                                   << QStringLiteral("Você precisa digitar um número de processo.");
    // 20 characters: refused whole, never cut to 14.
    QTest::newRow("process longer than 14")
        << false << nome << 1 << QStringLiteral("23000.012345/2026-11") << mes << d1 << d2 << CampoProcesso
        << QStringLiteral("O campo \"Processo\" aceita no máximo 14 caracteres.");
    QTest::newRow("empty month") << false << nome << 1 << QStringLiteral("1") << QString() << QDate() << d2
                                 << CampoMesReferencia << mesMsg;
    QTest::newRow("question marks on a new sheet pass")
        << false << nome << 1 << QStringLiteral("1") << MesNaoEscolhido << d1 << d2 << QString() << QString();
    QTest::newRow("question marks on a stored sheet")
        << true << nome << 1 << QStringLiteral("1") << MesNaoEscolhido << d1 << d2 << CampoMesReferencia
        << mesMsg;
    QTest::newRow("start date before end date")
        << false << nome << 1 << QStringLiteral("1") << mes << QDate() << QDate() << CampoDtInicial
        << QStringLiteral("Você precisa escolher a Data Início.");
    QTest::newRow("end date") << true << nome << 2 << QStringLiteral("1") << mes << d1 << QDate()
                              << CampoDtFinal << QStringLiteral("Você precisa escolher a Data Fim.");
}

void TestFolha::storeChecksInOrder()
{
    QFETCH(bool, existing);
    QFETCH(QString, nome);
    QFETCH(int, pagador);
    QFETCH(QString, processo);
    QFETCH(QString, periodo);
    QFETCH(QDate, inicio);
    QFETCH(QDate, fim);
    QFETCH(QString, field);
    QFETCH(QString, message);

    Folha folha = validSheet();
    if (existing) {
        store(folha);
        folha = *m_folhas->ler(1);
    }
    const int sheetsBefore = count(QStringLiteral("tbl_folha"));
    m_ui.clear();
    folha.nome = nome;
    folha.codPagador = pagador ? std::optional<int>(pagador) : std::nullopt;
    folha.processo = processo;
    folha.periodo = periodo;
    folha.dtIni = inicio;
    folha.dtFim = fim;
    const Folha typed = folha;

    const std::optional<FieldError> refused = m_folhas->salvar(folha);
    if (message.isEmpty()) {
        QVERIFY(!refused);
        QVERIFY(m_ui.messages.isEmpty());
        QCOMPARE(count(QStringLiteral("tbl_folha")), sheetsBefore + 1);
        return;
    }
    QVERIFY(refused);
    QCOMPARE(*refused, (FieldError{field, message}));
    QCOMPARE(m_ui.messages, Messages{erro(message)});
    // Nothing written, and the input left as typed.
    QCOMPARE(count(QStringLiteral("tbl_folha")), sheetsBefore);
    QCOMPARE(folha.processo, typed.processo);
    QCOMPARE(folha.codigo, typed.codigo);
    if (existing)
        QCOMPARE(value(QStringLiteral("SELECT nome_folha FROM tbl_folha WHERE cod_folha = :c"), 1).toString(),
                 QStringLiteral("FOLHA DE MARÇO"));
}

void TestFolha::processNumberIsPadded_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("eleven zeros") << QStringLiteral("123") << QStringLiteral("00000000000123");
    QTest::newRow("blanks removed first") << QStringLiteral("  123 ") << QStringLiteral("00000000000123");
    QTest::newRow("fourteen unchanged")
        << QStringLiteral("23000.123/2024") << QStringLiteral("23000.123/2024");
    QTest::newRow("letters kept") << QStringLiteral("AB-7") << QStringLiteral("0000000000AB-7");
}

void TestFolha::processNumberIsPadded()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Folha folha = validSheet();
    folha.processo = typed;
    const int codigo = store(folha);
    QVERIFY(codigo > 0);
    QCOMPARE(
        value(QStringLiteral("SELECT processo_folha FROM tbl_folha WHERE cod_folha = :c"), codigo).toString(),
        stored);
}

void TestFolha::everyStoreMovesTheDatesAndTheItemsLiquidation()
{
    Folha folha = validSheet();
    QVERIFY(!m_folhas->salvar(folha));
    QCOMPARE(folha.dtPrevPag, dia1);
    QCOMPARE(value(QStringLiteral("SELECT fechada_folha FROM tbl_folha WHERE cod_folha = :c"), 1).toInt(), 0);
    insertPerson(QStringLiteral("11144477735"), QStringLiteral("ANA"), QStringLiteral("237"),
                 QStringLiteral("01"));
    insertItem(1, QStringLiteral("11144477735"), QStringLiteral("01"));

    m_dm->database().pinClock(dia2);
    QVERIFY(!m_folhas->salvar(folha));
    const QString second = QStringLiteral("2024-03-05 14:15:00");
    QCOMPARE(value(QStringLiteral("SELECT dtprevpag_folha || '|' || dtliquid_folha || '|' || dtcria_folha "
                                  "FROM tbl_folha WHERE cod_folha = :c"),
                   1)
                 .toString(),
             second + u'|' + second + QStringLiteral("|2024-03-04 09:30:00"));
    // The item follows the liquidation date and keeps its own payment date.
    QCOMPARE(value(QStringLiteral("SELECT dtliquid_folha || '|' || dtprevpag_itemfolha FROM tbl_itemfolha "
                                  "WHERE cod_folha = :c"),
                   1)
                 .toString(),
             second + QStringLiteral("|2020-01-01 00:00:00"));
}

void TestFolha::closedSheetChange_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("stored");
    QTest::newRow("user") << NivelUsuario << false;
    QTest::newRow("administrator") << NivelAdministrador << true;
}

void TestFolha::closedSheetChange()
{
    QFETCH(QString, level);
    QFETCH(bool, stored);
    const int codigo = store(validSheet());
    execSql(db(), QStringLiteral("UPDATE tbl_folha SET fechada_folha = 1, dtPagDef = '2024-03-10 00:00:00', "
                                 "dtLiquidDef = '2024-03-11 00:00:00'"));
    login(level);
    m_dm->database().pinClock(dia2);
    Folha folha = *m_folhas->ler(codigo);
    folha.processo = QStringLiteral("999");
    m_ui.clear();

    const auto refused = m_folhas->salvar(folha);
    QCOMPARE(!refused, stored);
    const QString row = value(QStringLiteral("SELECT processo_folha || '|' || dtprevpag_folha || '|' || "
                                             "fechada_folha FROM tbl_folha WHERE cod_folha = :c"),
                              codigo)
                            .toString();
    if (stored) {
        QVERIFY(m_ui.messages.isEmpty());
        QCOMPARE(row, QStringLiteral("00000000000999|2024-03-05 14:15:00|1"));
    } else {
        QCOMPARE(m_ui.messages, Messages{erro(QStringLiteral(
                                    "Somente um administrador pode alterar a data de pagamento de uma "
                                    "folha."))});
        QCOMPARE(row, QStringLiteral("00000000000123|2024-03-04 09:30:00|1"));
    }
}

void TestFolha::projectQuestionOnlyWithoutLink()
{
    const int codigo = store(validSheet());
    m_ui.confirmAnswers.enqueue(true);
    QVERIFY(m_folhas->perguntarProjeto(codigo));
    QCOMPARE(m_ui.messages,
             Messages{pergunta(QStringLiteral("Você precisa escolher um Projeto. Deseja escolher agora?"))});

    m_folhas->vincularProjeto(codigo, std::nullopt, 1);
    m_ui.clear();
    QVERIFY(!m_folhas->perguntarProjeto(codigo));
    QVERIFY(m_ui.messages.isEmpty());
    QCOMPARE(m_folhas->projetosDaFolha(codigo),
             QList<OpcaoFolha>{(OpcaoFolha{1, QStringLiteral("OUTROS PROJETOS")})});
}

void TestFolha::search_data()
{
    QTest::addColumn<BuscaFolha>("busca");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("found"); // 0: "Folha não encontrada."

    QTest::newRow("name prefix, any case") << BuscaFolha::Nome << QStringLiteral("folha de m") << 2;
    QTest::newRow("accented letters fold their case") << BuscaFolha::Nome << QStringLiteral("ÉPOCA") << 3;
    QTest::newRow("name not at the start") << BuscaFolha::Nome << QStringLiteral("MARÇO") << 0;
    QTest::newRow("wildcards are plain text") << BuscaFolha::Nome << QStringLiteral("%") << 0;
    QTest::newRow("process with its zeros") << BuscaFolha::Processo << QStringLiteral("00000000000123") << 2;
    QTest::newRow("process without its zeros") << BuscaFolha::Processo << QStringLiteral("123") << 0;
    QTest::newRow("code") << BuscaFolha::Codigo << QStringLiteral("3") << 3;
    QTest::newRow("unknown code") << BuscaFolha::Codigo << QStringLiteral("9") << 0;
    QTest::newRow("code that is no number") << BuscaFolha::Codigo << QStringLiteral("abc") << 0;
    QTest::newRow("empty text") << BuscaFolha::Nome << QString() << 0;
}

void TestFolha::search()
{
    QFETCH(BuscaFolha, busca);
    QFETCH(QString, texto);
    QFETCH(int, found);
    Folha primeira = validSheet(QStringLiteral("ABRIL"));
    primeira.processo = QStringLiteral("77");
    store(primeira);
    store(validSheet());
    Folha terceira = validSheet(QStringLiteral("época de chuvas"));
    terceira.processo = QStringLiteral("88");
    store(terceira);
    m_ui.clear();

    const std::optional<int> result = m_folhas->localizar(busca, texto);
    QCOMPARE(result.value_or(0), found);
    QCOMPARE(m_ui.messages, found ? Messages{} : Messages{erro(QStringLiteral("Folha não encontrada."))});
}

void TestFolha::listOrderLastsAcrossModules_data()
{
    QTest::addColumn<OrdemFolhas>("ordem");
    QTest::addColumn<QList<int>>("codes");
    QTest::newRow("code") << OrdemFolhas::Codigo << QList<int>{1, 2, 3};
    QTest::newRow("name") << OrdemFolhas::Nome << QList<int>{3, 1, 2};
    QTest::newRow("definitive payment date, empty first")
        << OrdemFolhas::DataPagamento << QList<int>{2, 3, 1};
}

void TestFolha::listOrderLastsAcrossModules()
{
    QFETCH(OrdemFolhas, ordem);
    QFETCH(QList<int>, codes);
    store(validSheet(QStringLiteral("bravo")));
    store(validSheet(QStringLiteral("Charlie")));
    store(validSheet(QStringLiteral("alfa")));
    execSql(db(),
            QStringLiteral("UPDATE tbl_folha SET dtPagDef = '2024-05-01 00:00:00' WHERE cod_folha = 1"));
    execSql(db(),
            QStringLiteral("UPDATE tbl_folha SET dtPagDef = '2024-04-01 00:00:00' WHERE cod_folha = 3"));

    TdmFolha::setOrdemLista(ordem);
    // Another module, as when the window is closed and opened again.
    TdmFolha outro(*m_dm, m_ui);
    QList<int> listed;
    for (const FolhaLinha &linha : outro.listar())
        listed.append(linha.codigo);
    QCOMPARE(listed, codes);
}

QTEST_GUILESS_MAIN(TestFolha)
#include "tst_folha.moc"
