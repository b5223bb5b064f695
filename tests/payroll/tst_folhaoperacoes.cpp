#include "tst_folhafixture.h"

#include <QSqlQuery>

using namespace kelm;
using namespace kelm::test;

namespace
{

// Whether `other` gets the writers' lock at once, as another workstation would ask for it.
bool writersLockFree(QSqlDatabase &other)
{
    QSqlQuery query(other);
    if (test::testingOnPostgres()) {
        // The key every workstation locks (db/sqlquery.cpp).
        constexpr qint64 writerLockKey = 0x4b454c4d;
        if (!query.exec(QStringLiteral("SELECT pg_try_advisory_lock(%1)").arg(writerLockKey)) || !query.next())
            return false;
        const bool free = query.value(0).toBool();
        if (free)
            QSqlQuery(other).exec(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(writerLockKey));
        return free;
    }
    QSqlQuery(other).exec(QStringLiteral("PRAGMA busy_timeout = 0"));
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
    return true;
}

} // namespace

class TestFolhaOperacoes : public QObject, private FolhaFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void deleteSheet_data();
    void deleteSheet();
    void duplicateCopiesSheetAndItemsInOneTransaction();
    void duplicateCancelledLeavesNothing();
    void duplicateFailingMidwayLeavesNothing();
    void reopen_data();
    void reopen();
};

void TestFolhaOperacoes::deleteSheet_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<Messages>("messages");
    QTest::addColumn<QString>("event");

    const auto question = pergunta(QStringLiteral("Confirma a exclusão da folha 2 e todos os seus itens?"));
    QTest::newRow("user") << NivelUsuario << true << false
                          << Messages{erro(QStringLiteral("Você não tem permissões para Excluir Folhas de "
                                                          "Pagamento."))}
                          << QStringLiteral(
                                 "maria | Tentativa mal sucedidada de Exclusão de Folha; Código da "
                                 "Folha: 2;");
    QTest::newRow("administrator says no")
        << NivelAdministrador << false << false << Messages{question} << QString();
    QTest::newRow("administrator") << NivelAdministrador << true << true << Messages{question}
                                   << QStringLiteral("maria | EXCLUSÃO da Folha 2 ;");
}

void TestFolhaOperacoes::deleteSheet()
{
    QFETCH(QString, level);
    QFETCH(bool, answer);
    QFETCH(bool, deleted);
    QFETCH(Messages, messages);
    QFETCH(QString, event);

    store(validSheet(QStringLiteral("OUTRA")));
    const int codigo = store(validSheet());
    insertPerson(QStringLiteral("11144477735"), QStringLiteral("ANA"), QStringLiteral("237"),
                 QStringLiteral("01"));
    insertItem(1, QStringLiteral("11144477735"), QStringLiteral("01"));
    insertItem(codigo, QStringLiteral("11144477735"), QStringLiteral("01"));
    m_folhas->vincularProjeto(codigo, std::nullopt, 1);
    const QStringList auditBefore = test::auditRows(*m_dm);
    login(level);
    m_ui.clear();
    m_ui.answerQuestionsIn(messages, answer); // a refusal asks nothing

    QCOMPARE(m_folhas->excluir(codigo), deleted);
    QCOMPARE(m_ui.messages, messages);
    QStringList audit = test::auditRows(*m_dm).mid(auditBefore.size());
    QCOMPARE(audit, event.isEmpty() ? QStringList() : QStringList{event});
    QCOMPARE(bool(m_folhas->ler(codigo)), !deleted);
    QCOMPARE(count(QStringLiteral("tbl_itemfolha")), deleted ? 1 : 2);
    QCOMPARE(count(QStringLiteral("tbl_folhaprojeto")), deleted ? 0 : 1);
    // The person stays; only the other sheet's item is left after a deletion.
    QCOMPARE(count(QStringLiteral("tbl_cadpessoal")), 1);
}

void TestFolhaOperacoes::duplicateCopiesSheetAndItemsInOneTransaction()
{
    Folha fonte = validSheet();
    fonte.descricao = QStringLiteral("Bolsas de março");
    fonte.codPagador = 2;
    const int origem = store(fonte);
    m_folhas->vincularProjeto(origem, std::nullopt, 1);
    insertPerson(QStringLiteral("11144477735"), QStringLiteral("ANA"), QStringLiteral("237"),
                 QStringLiteral("01"));
    insertPerson(QStringLiteral("52998224725"), QStringLiteral("BRUNO"), QStringLiteral("341"),
                 QStringLiteral("10"));
    insertItem(origem, QStringLiteral("11144477735"), QStringLiteral("03"));
    insertItem(origem, QStringLiteral("52998224725"), QStringLiteral("03"));
    // An item whose person is gone (only possible in files kept without the relation).
    // (The server checks the relation in triggers; replica mode skips them.)
    const bool servidor = test::testingOnPostgres();
    execSql(db(), servidor ? QStringLiteral("SET session_replication_role = replica")
                           : QStringLiteral("PRAGMA foreign_keys = OFF"));
    insertItem(origem, QStringLiteral("39053344705"), QStringLiteral("03"));
    execSql(db(), servidor ? QStringLiteral("SET session_replication_role = DEFAULT")
                           : QStringLiteral("PRAGMA foreign_keys = ON"));
    m_dm->database().pinClock(dia2);
    m_ui.clear();

    int askedFrom = 0;
    bool othersCouldWrite = false;
    const std::optional<int> nova = m_folhas->duplicar(origem, [&](int de) {
        askedFrom = de;
        // While the question is open nothing is written and the writers' lock is free:
        // another workstation takes it at once.
        test::withRawConnection(m_folder->databaseFile(), [&](QSqlDatabase &other) {
            othersCouldWrite = writersLockFree(other);
        });
        return true;
    });
    QVERIFY(nova);
    QCOMPARE(askedFrom, origem);
    QVERIFY(othersCouldWrite);
    QCOMPARE(m_ui.messages,
             Messages{informacao(QStringLiteral("Folha duplicada com sucesso. Código da nova folha: %1.").arg(*nova))});

    const QString today = QStringLiteral("2024-03-05 00:00:00");
    QCOMPARE(value(QStringLiteral(
                       "SELECT nome_folha || '|' || desc_folha || '|' || cod_pagador || '|' || "
                       "dtcria_folha || '|' || dtprevpag_folha || '|' || dtliquid_folha || '|' || "
                       "dtini_folha || '|' || dtfim_folha || '|' || fechada_folha || '|' || cod_projeto "
                       "|| '|' || processo_folha || '|' || periodo_folha FROM tbl_folha "
                       "WHERE cod_folha = :c"),
                   *nova)
                 .toString(),
             QStringList({QStringLiteral("FOLHA DE MARÇO"), QStringLiteral("Bolsas de março"),
                          QStringLiteral("2"), today, today, today, today, today, QStringLiteral("0"),
                          QStringLiteral("0"), QStringLiteral("00000000000000"), QStringLiteral("????????")})
                 .join(u'|'));

    // Amounts from the source item, the rest from the person's register today; payment
    // orders without bank data; the INSS discount, liquidation date and marks left empty.
    SqlQuery items(
        db(), QStringLiteral(
                  "SELECT cpf_cadpessoal || '|' || cod_tipocadastro || '|' || cod_formapgto || '|' || "
                  "numbanco_itemfolha || '|' || agencia_itemfolha || '|' || conta_itemfolha || '|' || "
                  "dacconta_itemfolha || '|' || salbruto_itemfolha || '|' || salliq_itemfolha || '|' || "
                  "numdepend_itemfolha || '|' || auxilioAlimentacao || '|' || dtprevpag_itemfolha || '|' "
                  "|| coalesce(CAST(descinss_itemfolha AS TEXT), 'null') || '|' || coalesce(CAST(dtliquid_folha AS TEXT), 'null') || '|' "
                  "|| coalesce(CAST(ArqPag AS TEXT), 'null') FROM tbl_itemfolha WHERE cod_folha = :c ORDER BY 1"));
    items.bind(QStringLiteral("c"), *nova).exec();
    QStringList copied;
    while (items.next())
        copied.append(items.value(0).toString());
    QCOMPARE(
        copied,
        (QStringList{QStringLiteral("11144477735|AUTÔNOMO|01|237|01234|000000056789|7 |12345000|11000000|2|"
                                    "1500000|2024-03-05 00:00:00|null|null|null"),
                     QStringLiteral("52998224725|AUTÔNOMO|10|000|00000|000000000000|00|12345000|11000000|2|"
                                    "1500000|2024-03-05 00:00:00|null|null|null")}));
    // Project links stay with the source.
    QCOMPARE(m_folhas->projetosDaFolha(*nova), QList<OpcaoFolha>{});
    QVERIFY(!m_folhas->ler(*nova)->fechada);
}

void TestFolhaOperacoes::duplicateCancelledLeavesNothing()
{
    const int origem = store(validSheet());
    insertPerson(QStringLiteral("11144477735"), QStringLiteral("ANA"), QStringLiteral("237"),
                 QStringLiteral("01"));
    insertItem(origem, QStringLiteral("11144477735"), QStringLiteral("01"));
    m_ui.clear();
    int sheetsWhileAsked = 0;
    const auto nova = m_folhas->duplicar(origem, [&](int) {
        sheetsWhileAsked = count(QStringLiteral("tbl_folha"));
        return false;
    });
    QVERIFY(!nova);
    QCOMPARE(sheetsWhileAsked, 1);
    QCOMPARE(m_ui.messages, Messages{erro(QStringLiteral("Duplicação cancelada pelo usuário."))});
    QCOMPARE(count(QStringLiteral("tbl_folha")), 1);
    QCOMPARE(count(QStringLiteral("tbl_itemfolha")), 1);
}

void TestFolhaOperacoes::duplicateFailingMidwayLeavesNothing()
{
    const int origem = store(validSheet());
    insertPerson(QStringLiteral("11144477735"), QStringLiteral("ANA"), QStringLiteral("237"),
                 QStringLiteral("01"));
    insertItem(origem, QStringLiteral("11144477735"), QStringLiteral("01"));
    // The item copy fails after the new sheet row is written.
    if (test::testingOnPostgres()) {
        execSql(db(), QStringLiteral("CREATE FUNCTION falha() RETURNS trigger LANGUAGE plpgsql AS "
                                     "$$ BEGIN RAISE EXCEPTION 'disco cheio'; END $$"));
        execSql(db(), QStringLiteral("CREATE TRIGGER falha BEFORE INSERT ON tbl_itemfolha FOR EACH ROW "
                                     "EXECUTE FUNCTION falha()"));
    } else {
        execSql(db(), QStringLiteral("CREATE TEMP TRIGGER falha BEFORE INSERT ON tbl_itemfolha "
                                     "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
    }
    m_ui.clear();
    const auto nova = m_folhas->duplicar(origem, [](int) { return true; });
    QVERIFY(!nova);
    QCOMPARE(m_ui.messages.size(), 1);
    QCOMPARE(m_ui.messages.first().kind, QStringLiteral("error"));
    QVERIFY(m_ui.messages.first().text.contains(QStringLiteral("disco cheio")));
    QCOMPARE(count(QStringLiteral("tbl_folha")), 1);
    QCOMPARE(count(QStringLiteral("tbl_itemfolha")), 1);
    // The connection is usable again: the next store gets its own transaction.
    QVERIFY(store(validSheet()) > 0);
}

void TestFolhaOperacoes::reopen_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("liquidacao"); // stored liquidation date; payment is 2024-03-04 09:30:00
    QTest::addColumn<Messages>("messages");
    QTest::addColumn<QString>("after"); // fechada | dtliquid | dtPagDef | dtLiquidDef | item's dtliquid

    const auto question = pergunta(QStringLiteral("Deseja abrir essa Folha de Pagamento?"));
    const auto moved =
        informacao(QStringLiteral("A data de liquidação da folha encontra-se nula ou é posterior a data de "
                                  "pagamento e será configurada para a data de pagamento."));
    const QString unchanged =
        QStringLiteral("1|2024-03-20 00:00:00|2024-03-10 00:00:00|2024-03-11 00:00:00|x");
    QTest::newRow("user") << NivelUsuario << true << QStringLiteral("2024-03-20 00:00:00")
                          << Messages{erro(QStringLiteral("Você não tem permissões para Abrir uma Folha de "
                                                          "Pagamento."))}
                          << unchanged;
    QTest::newRow("administrator says no")
        << NivelAdministrador << false << QStringLiteral("2024-03-20 00:00:00") << Messages{question}
        << unchanged;
    QTest::newRow("liquidation after payment")
        << NivelAdministrador << true << QStringLiteral("2024-03-20 00:00:00") << Messages{question, moved}
        << QStringLiteral("0|2024-03-04 09:30:00|null|null|2024-03-04 09:30:00");
    QTest::newRow("no liquidation") << NivelAdministrador << true << QString() << Messages{question, moved}
                                    << QStringLiteral("0|2024-03-04 09:30:00|null|null|2024-03-04 09:30:00");
    QTest::newRow("liquidation before payment")
        << NivelAdministrador << true << QStringLiteral("2024-03-01 00:00:00") << Messages{question}
        << QStringLiteral("0|2024-03-01 00:00:00|null|null|2024-03-01 00:00:00");
}

void TestFolhaOperacoes::reopen()
{
    QFETCH(QString, level);
    QFETCH(bool, answer);
    QFETCH(QString, liquidacao);
    QFETCH(Messages, messages);
    QFETCH(QString, after);

    const int codigo = store(validSheet());
    insertPerson(QStringLiteral("11144477735"), QStringLiteral("ANA"), QStringLiteral("237"),
                 QStringLiteral("01"));
    insertItem(codigo, QStringLiteral("11144477735"), QStringLiteral("01"));
    SqlQuery(db(), QStringLiteral("UPDATE tbl_folha SET fechada_folha = 1, dtliquid_folha = :l, "
                                  "dtPagDef = '2024-03-10 00:00:00', dtLiquidDef = '2024-03-11 00:00:00'"))
        .bind(QStringLiteral("l"), liquidacao.isEmpty() ? QVariant() : QVariant(liquidacao))
        .exec();
    execSql(db(), QStringLiteral("UPDATE tbl_itemfolha SET dtliquid_folha = 'x'"));
    // Reopening keeps the payment date: the clock moves on and nothing follows it.
    m_dm->database().pinClock(dia2);
    login(level);
    m_ui.clear();
    m_ui.answerQuestionsIn(messages, answer); // a refusal asks nothing

    QCOMPARE(m_folhas->reabrir(codigo), after.startsWith(u'0'));
    QCOMPARE(m_ui.messages, messages);
    const QString row =
        value(QStringLiteral(
                  "SELECT f.fechada_folha || '|' || coalesce(CAST(f.dtliquid_folha AS TEXT), 'null') || '|' || "
                  "coalesce(CAST(f.dtPagDef AS TEXT), 'null') || '|' || coalesce(CAST(f.dtLiquidDef AS TEXT), 'null') || '|' || "
                  "i.dtliquid_folha FROM tbl_folha f JOIN tbl_itemfolha i ON i.cod_folha = f.cod_folha "
                  "WHERE f.cod_folha = :c"),
              codigo)
            .toString();
    QCOMPARE(row, after);
}

QTEST_GUILESS_MAIN(TestFolhaOperacoes)
#include "tst_folhaoperacoes.moc"
