#include "hr/odbchrdirectory.h"
#include "pghrdatabase.h"

#include <QTcpServer>
#include <QTest>

using namespace kelm;

namespace
{

const QVariant nullText{QMetaType::fromType<QString>()};

// A port on the loopback interface that nothing listens on once this returns.
int closedPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 1;
}

} // namespace

class TestOdbcHrDirectory : public QObject
{
    Q_OBJECT

private:
    QString m_skipReason;
    std::unique_ptr<test::PgHrDatabase> m_hr;

private Q_SLOTS:
    void initTestCase()
    {
        m_skipReason = test::preparePgOdbc();
        if (!m_skipReason.isEmpty())
            return;
        m_hr = std::make_unique<test::PgHrDatabase>();
        m_hr->insertServidor(QStringLiteral("12345678909"), QStringLiteral("JOSÉ DA SILVA"),
                             QStringLiteral("123"), 1, 12, QStringLiteral("123456"), 2,
                             QStringLiteral("123.45678.90-1"));
        m_hr->insertServidor(QStringLiteral("98765432100"), QStringLiteral("MARIA SOUZA"),
                             QStringLiteral("87654321"), 237, 1234, nullText, 1, nullText);
    }

    void cleanupTestCase() { m_hr.reset(); }

    void connectionString_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<int>("porta");
        QTest::addColumn<QString>("tdsVersion");
        QTest::addColumn<QString>("expected");

        QTest::newRow("FreeTDS, production")
            << "FreeTDS"
            << "consulta"
            << "s3nha" << 5000 << "5.0"
            << "DRIVER={FreeTDS};SERVER=rh.local;PORT=5000;DATABASE=db_ab;UID=consulta;PWD=s3nha;"
               "TDS_Version=5.0;PacketSize=512";
        QTest::newRow("FreeTDS, driver defaults left out")
            << "FreeTDS"
            << "consulta"
            << "" << 0 << ""
            << "DRIVER={FreeTDS};SERVER=rh.local;DATABASE=db_ab;UID=consulta;PacketSize=512";
        QTest::newRow("FreeTDS, semicolon and outer blank braced, closing brace kept")
            << "FreeTDS"
            << "a;b"
            << " x}y" << 0 << ""
            << "DRIVER={FreeTDS};SERVER=rh.local;DATABASE=db_ab;UID={a;b};PWD={ x}y};PacketSize=512";
        QTest::newRow("psqlODBC by name, password only braced")
            << "PostgreSQL Unicode"
            << "a;b"
            << "p;w" << 5432 << "5.0"
            << "DRIVER={PostgreSQL Unicode};SERVER=rh.local;PORT=5432;DATABASE=db_ab;UID=a;b;PWD={p;w};"
               "ReadOnly=1;CommLog=0;Debug=0";
        QTest::newRow("psqlODBC by file")
            << "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so"
            << "kelm"
            << "" << 0 << ""
            << "DRIVER={/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so};SERVER=rh.local;DATABASE=db_ab;UID=kelm;"
               "ReadOnly=1;CommLog=0;Debug=0";
    }

    void connectionString()
    {
        QFETCH(QString, driver);
        QFETCH(QString, usuario);
        QFETCH(QString, senha);
        QFETCH(int, porta);
        QFETCH(QString, tdsVersion);
        QFETCH(QString, expected);
        RhSettings settings;
        settings.driver = driver;
        settings.servidor = QStringLiteral("rh.local");
        settings.usuario = usuario;
        settings.senha = senha;
        settings.porta = porta;
        settings.tdsVersion = tdsVersion;
        QCOMPARE(odbcConnectionString(settings), expected);
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("cpf");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("matricula");
        QTest::addColumn<int>("banco");
        QTest::addColumn<int>("agencia");
        QTest::addColumn<QString>("conta");
        QTest::addColumn<int>("regime");
        QTest::addColumn<QString>("pisPasep");

        QTest::newRow("found, CHAR padding removed") << "12345678909" << true << "JOSÉ DA SILVA"
                                                     << "123" << 1 << 12 << "123456" << 2 << "123.45678.90-1";
        QTest::newRow("NULL account and PIS read as empty") << "98765432100" << true << "MARIA SOUZA"
                                                            << "87654321" << 237 << 1234 << "" << 1 << "";
        QTest::newRow("not found") << "11122233396" << false << ""
                                   << "" << 0 << 0 << "" << 0 << "";
    }

    void lookup()
    {
        if (!m_hr)
            QSKIP(qPrintable(m_skipReason));
        QFETCH(QString, cpf);
        QFETCH(bool, found);
        OdbcHrDirectory directory(m_hr->settings());
        const std::optional<HrServidor> servidor = directory.lookup(cpf);
        QCOMPARE(servidor.has_value(), found);
        if (!found)
            return;
        QCOMPARE(servidor->cpf, cpf);
        QTEST(servidor->nome, "nome");
        QTEST(servidor->matricula, "matricula");
        QTEST(servidor->banco, "banco");
        QTEST(servidor->agencia, "agencia");
        QTEST(servidor->conta, "conta");
        QTEST(servidor->regime, "regime");
        QTEST(servidor->pisPasep, "pisPasep");
    }

    void connectionStaysOpenBetweenLookups()
    {
        if (!m_hr)
            QSKIP(qPrintable(m_skipReason));
        OdbcHrDirectory directory(m_hr->settings());
        QVERIFY(!directory.isOpen());
        QVERIFY(directory.lookup(QStringLiteral("12345678909")));
        QVERIFY(directory.isOpen());
        QVERIFY(!directory.lookup(QStringLiteral("11122233396")));
        QVERIFY(directory.isOpen());
    }

    void unreachableServerRaisesDriverText()
    {
        if (!m_hr)
            QSKIP(qPrintable(m_skipReason));
        RhSettings settings = m_hr->settings();
        settings.porta = closedPort();
        OdbcHrDirectory directory(settings);
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                directory.lookup(QStringLiteral("12345678909"));
                QFAIL("a closed port must raise HrUnavailable");
            } catch (const HrUnavailable &error) {
                QVERIFY2(error.message().contains(QString::number(settings.porta)),
                         qPrintable(error.message()));
            }
            QVERIFY(!directory.isOpen());
        }
    }

    void missingViewRaises()
    {
        if (!m_hr)
            QSKIP(qPrintable(m_skipReason));
        test::PgHrDatabase empty(test::PgHrDatabase::Shape::WithoutView);
        OdbcHrDirectory directory(empty.settings());
        try {
            directory.lookup(QStringLiteral("12345678909"));
            QFAIL("a missing view must raise HrUnavailable");
        } catch (const HrUnavailable &error) {
            QVERIFY2(error.message().contains(QLatin1String("vw_servidor_jxn")), qPrintable(error.message()));
        }
    }

    void reconnectsOnTheLookupAfterADroppedConnection()
    {
        if (!m_hr)
            QSKIP(qPrintable(m_skipReason));
        OdbcHrDirectory directory(m_hr->settings());
        QVERIFY(directory.lookup(QStringLiteral("12345678909")));
        m_hr->dropOtherConnections();
        QVERIFY_THROWS_EXCEPTION(HrUnavailable, directory.lookup(QStringLiteral("12345678909")));
        QVERIFY(!directory.isOpen());
        const auto servidor = directory.lookup(QStringLiteral("12345678909"));
        QVERIFY(servidor);
        QCOMPARE(servidor->matricula, QStringLiteral("123"));
    }

    void queryTimeoutCancelsTheLookup()
    {
        if (!m_hr)
            QSKIP(qPrintable(m_skipReason));
        test::PgHrDatabase slow(test::PgHrDatabase::Shape::Slow);
        // The pause runs for each row read, so the table needs one.
        slow.insertServidor(QStringLiteral("12345678909"), QStringLiteral("JOSÉ DA SILVA"),
                            QStringLiteral("123"), 1, 12, QStringLiteral("123456"), 2,
                            QStringLiteral("123.45678.90-1"));
        RhSettings settings = slow.settings();
        settings.tempoLimiteConsulta = 1;
        OdbcHrDirectory directory(settings);
        QVERIFY_THROWS_EXCEPTION(HrUnavailable, directory.lookup(QStringLiteral("12345678909")));
    }
};

QTEST_GUILESS_MAIN(TestOdbcHrDirectory)
#include "tst_odbchrdirectory.moc"
