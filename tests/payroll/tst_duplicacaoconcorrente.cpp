#include "tst_folhafixture.h"

#include <QProcess>
#include <QSet>

using namespace kelm;
using namespace kelm::test;

// The key of the writers' lock every workstation takes on the server (db/sqlquery.cpp).
constexpr qint64 writerLockKey = 0x4b454c4d;

// A sheet duplicated while another program keeps rewriting the source sheet's items in the
// same database: every copy holds the items as one of that program's transactions left them,
// never part of one and part of another, and nothing reaches the person but the success.
class TestDuplicacaoConcorrente : public QObject, private FolhaFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void copyNeverMixesTwoWrites();
};

void TestDuplicacaoConcorrente::copyNeverMixesTwoWrites()
{
    constexpr int pessoas = 40;
    constexpr int escritas = 300;
    const int origem = store(validSheet());
    QVERIFY(origem > 0);
    for (int i = 0; i < pessoas; ++i) {
        const QString cpf = QStringLiteral("%1").arg(10000000000LL + i, 11, 10, QChar(u'0'));
        insertPerson(cpf, QStringLiteral("PESSOA %1").arg(i), QStringLiteral("237"), QStringLiteral("01"));
        insertItem(origem, cpf, QStringLiteral("01"));
    }

    // Each transaction of the other program gives every item of the sheet the same new amount
    // and quantity, one after the other, a few milliseconds apart like edits of people at work
    // (back-to-back transactions would starve any other writer of the lock). On the server the
    // other program is psql, taking the writers' lock as every workstation does.
    const bool servidor = testingOnPostgres();
    QString script = servidor ? QStringLiteral("\\set ON_ERROR_STOP on\n")
                              : QStringLiteral(".timeout 15000\nPRAGMA synchronous = NORMAL;\n");
    for (int k = 1; k <= escritas; ++k) {
        script += (servidor ? QStringLiteral("BEGIN;\nSELECT pg_advisory_xact_lock(%1);\n").arg(writerLockKey)
                            : QStringLiteral("BEGIN IMMEDIATE;\n")) +
                  QStringLiteral("UPDATE tbl_itemfolha SET salbruto_itemfolha = %1 WHERE cod_folha = %2;\n"
                                 "UPDATE tbl_itemfolha SET qtd_funcao = %1 WHERE cod_folha = %2;\n"
                                 "COMMIT;\n")
                      .arg(k * 10000)
                      .arg(origem) +
                  (servidor ? QStringLiteral("\\! sleep 0.005\n") : QStringLiteral(".system sleep 0.005\n"));
    }
    QProcess outro;
    if (servidor) {
        const DatabaseLocation banco = m_folder->location();
        outro.start(QStringLiteral("psql"), {QStringLiteral("--quiet"), QStringLiteral("--no-psqlrc"),
                                             QStringLiteral("--output=/dev/null"), QStringLiteral("-h"),
                                             banco.host, QStringLiteral("-p"), QString::number(banco.port),
                                             QStringLiteral("-U"), banco.user, banco.name});
    } else {
        outro.start(QStringLiteral("sqlite3"), {m_folder->databaseFile()});
    }
    QVERIFY(outro.waitForStarted());
    outro.write(script.toUtf8());
    outro.closeWriteChannel();

    QList<int> copias;
    while (copias.size() < 3 || (outro.state() != QProcess::NotRunning && copias.size() < 60)) {
        m_ui.clear();
        const std::optional<int> nova = m_folhas->duplicar(origem, [](int) { return true; });
        QVERIFY(nova);
        QCOMPARE(m_ui.messages, Messages{informacao(
                                    QStringLiteral("Folha duplicada com sucesso. Código da nova folha: %1.").arg(*nova))});
        copias.append(*nova);
        outro.waitForFinished(20);
    }
    if (outro.state() != QProcess::NotRunning)
        QVERIFY(outro.waitForFinished(60000));
    QCOMPARE(outro.exitStatus(), QProcess::NormalExit);
    QCOMPARE(outro.exitCode(), 0);
    QCOMPARE(outro.readAllStandardError(), QByteArray());

    QSet<qint64> vistos;
    for (const int copia : std::as_const(copias)) {
        SqlQuery q(db(), QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT salbruto_itemfolha), "
                                        "MIN(salbruto_itemfolha), MIN(qtd_funcao) FROM tbl_itemfolha "
                                        "WHERE cod_folha = :c"));
        q.bind(QStringLiteral("c"), copia).exec();
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), pessoas);
        QCOMPARE(q.value(1).toInt(), 1);
        const qint64 bruto = q.value(2).toLongLong();
        // Amount and quantity come from the same transaction: the first run's 12345000 and 0
        // (as inserted), or k × 10000 for both.
        if (bruto != 12345000)
            QCOMPARE(q.value(3).toLongLong(), bruto);
        vistos.insert(bruto);
    }
    qInfo("%lld copies, %lld distinct states of the source seen", qint64(copias.size()),
          qint64(vistos.size()));
    // The source ends as the other program's last transaction left it.
    QCOMPARE(value(QStringLiteral("SELECT MIN(salbruto_itemfolha) FROM tbl_itemfolha WHERE cod_folha = :c"),
                   origem)
                 .toLongLong(),
             qint64(escritas) * 10000);
}

QTEST_GUILESS_MAIN(TestDuplicacaoConcorrente)
#include "tst_duplicacaoconcorrente.moc"
