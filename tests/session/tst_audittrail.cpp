#include "db/sqlquery.h"
#include "fixtures.h"
#include "scriptedinteraction.h"
#include "session/audittrail.h"
#include "session/tdmprincipal.h"

#include <QTest>

using namespace kelm;

namespace
{

void addEvents(TdmPrincipal &dm, const QDateTime &at, int count)
{
    dm.database().pinClock(at);
    Transaction tx(dm.connection());
    for (int i = 0; i < count; ++i)
        dm.RegistraEvento(QStringLiteral("Evento %1;").arg(i), QStringLiteral("maria"));
    tx.commit();
}

const QString purgeQuestion = QStringLiteral(
    "Existem mais de 500 eventos no histórico anteriores a seis meses. Deseja excluir estes eventos?");

} // namespace

class TestAuditTrail : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void eventIsStampedByDatabaseClock();
    void purgeLimitClampsTheDay_data();
    void purgeLimitClampsTheDay();
    void purgeIsOfferedAbove500_data();
    void purgeIsOfferedAbove500();
    void filterIncludesBothDays();
    void newestFirst();
    void eventIsCutToTheColumns();

private:
    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;
};

void TestAuditTrail::init()
{
    m_dm.reset();
    m_folder = std::make_unique<test::TempDataFolder>();
    m_dm = m_folder->createDatabase();
}

void TestAuditTrail::eventIsStampedByDatabaseClock()
{
    const QDateTime moment(QDate(2010, 3, 10), QTime(8, 15, 42));
    m_dm->database().pinClock(moment);
    m_dm->RegistraEvento(QStringLiteral("Sistema Inicializado;"), QStringLiteral("maria"));
    const auto events = AuditTrail(*m_dm).all();
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().data, moment);
    QCOMPARE(events.first().usuario, QStringLiteral("maria"));
    QCOMPARE(events.first().evento, QStringLiteral("Sistema Inicializado;"));
}

void TestAuditTrail::purgeLimitClampsTheDay_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("limit");
    QTest::newRow("31 August, common year") << QDate(2010, 8, 31) << QDate(2010, 2, 28);
    QTest::newRow("31 August, leap year") << QDate(2012, 8, 31) << QDate(2012, 2, 29);
    QTest::newRow("across the year") << QDate(2011, 3, 15) << QDate(2010, 9, 15);
}

void TestAuditTrail::purgeLimitClampsTheDay()
{
    QFETCH(QDate, today);
    QFETCH(QDate, limit);
    m_dm->database().pinClock(QDateTime(today, QTime(16, 0)));
    QCOMPARE(AuditTrail(*m_dm).purgeLimit(), limit);
}

void TestAuditTrail::purgeIsOfferedAbove500_data()
{
    QTest::addColumn<int>("oldEvents");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("left");
    QTest::newRow("500: not asked") << 500 << true << false << 500 + 3;
    QTest::newRow("501, yes: deleted") << 501 << true << true << 3;
    QTest::newRow("501, no: kept") << 501 << false << true << 501 + 3;
}

void TestAuditTrail::purgeIsOfferedAbove500()
{
    QFETCH(int, oldEvents);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(int, left);
    addEvents(*m_dm, QDateTime(QDate(2010, 2, 27), QTime(23, 59, 59)), oldEvents);
    // Events of the limit day itself (28 February) stay.
    addEvents(*m_dm, QDateTime(QDate(2010, 2, 28), QTime(0, 0, 0)), 3);
    m_dm->database().pinClock(QDateTime(QDate(2010, 8, 31), QTime(9, 0)));

    test::ScriptedInteraction ui;
    if (asked)
        ui.confirmAnswers.enqueue(answer);
    AuditTrail trail(*m_dm);
    trail.offerPurge(ui);
    QCOMPARE(ui.texts(), asked ? QStringList{purgeQuestion} : QStringList());
    QCOMPARE(trail.all().size(), left);
}

// A typed user name of any length is recorded, cut to the 25 characters of its column; the
// event text to its 150.
void TestAuditTrail::eventIsCutToTheColumns()
{
    const QString longName = QString(100000, u'z');
    m_dm->RegistraEvento(QStringLiteral("Tentativa de Logon Mal sucedida; Usuário: ") + longName, longName);
    const auto events = AuditTrail(*m_dm).all();
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().usuario, QString(25, u'z'));
    QCOMPARE(events.first().evento,
             QStringLiteral("Tentativa de Logon Mal sucedida; Usuário: ") + QString(150 - 42, u'z'));
}

void TestAuditTrail::filterIncludesBothDays()
{
    addEvents(*m_dm, QDateTime(QDate(2010, 3, 9), QTime(23, 59, 59)), 1);
    addEvents(*m_dm, QDateTime(QDate(2010, 3, 10), QTime(0, 0, 0)), 1);
    addEvents(*m_dm, QDateTime(QDate(2010, 3, 10), QTime(23, 59, 30)), 1);
    addEvents(*m_dm, QDateTime(QDate(2010, 3, 11), QTime(0, 0, 0)), 1);
    AuditTrail trail(*m_dm);
    const auto day = trail.between(QDate(2010, 3, 10), QDate(2010, 3, 10));
    QCOMPARE(day.size(), 2);
    QCOMPARE(day.first().data.time(), QTime(23, 59, 30));
    QCOMPARE(trail.between(QDate(2010, 3, 9), QDate(2010, 3, 11)).size(), 4);
    QVERIFY(trail.between(QDate(2010, 3, 11), QDate(2010, 3, 10)).isEmpty());
}

void TestAuditTrail::newestFirst()
{
    addEvents(*m_dm, QDateTime(QDate(2010, 3, 9), QTime(10, 0)), 1);
    addEvents(*m_dm, QDateTime(QDate(2011, 1, 1), QTime(10, 0)), 1);
    addEvents(*m_dm, QDateTime(QDate(2010, 12, 31), QTime(10, 0)), 1);
    const auto all = AuditTrail(*m_dm).all();
    QCOMPARE(all.at(0).data.date(), QDate(2011, 1, 1));
    QCOMPARE(all.at(2).data.date(), QDate(2010, 3, 9));
}

QTEST_GUILESS_MAIN(TestAuditTrail)
#include "tst_audittrail.moc"
