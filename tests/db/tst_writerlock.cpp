// Two workstations writing: the second waits for the first's write lock only for a bounded
// time and then stops with the "em uso" message, on the file as on the server.
#include "db/database.h"
#include "db/dberror.h"
#include "db/sqlquery.h"
#include "fixtures.h"

#include <QScopeGuard>
#include <QTest>

using namespace kelm;

class TestWriterLock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondWriterStopsWithInUseMessage();
};

void TestWriterLock::secondWriterStopsWithInUseMessage()
{
    test::TempDataFolder folder;
    const auto dm = folder.createDatabase();
    Transaction first(dm->connection());

    // A short wait keeps the test quick; connections opened from here on use it.
    Database::setBusyTimeout(300);
    const auto restore = qScopeGuard([] { Database::setBusyTimeout(15000); });
    const std::unique_ptr<Database> other = Database::open(folder.location());
    QString message;
    try {
        Transaction second(other->connection());
    } catch (const DbError &error) {
        message = error.message();
    }
    const QString expected = test::testingOnPostgres()
                                 ? QStringLiteral("está em uso por outra estação de trabalho e não pôde ser usado "
                                                  "agora. Aguarde e tente de novo.")
                                 : QStringLiteral("está em uso por outro programa e não pôde ser usado agora.");
    QVERIFY2(message.contains(expected), qPrintable(message));

    // Once the first writer is done, the second one writes.
    first.commit();
    Transaction second(other->connection());
    second.commit();
}

QTEST_GUILESS_MAIN(TestWriterLock)
#include "tst_writerlock.moc"
