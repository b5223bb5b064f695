#include "scriptedinteraction.h"
#include "session/installsettings.h"
#include "shell/updatecheck.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace kelm;

namespace
{

const QString version = QStringLiteral(KELM_VERSION);

// A free port on the loopback interface; nothing listens on it once this returns.
quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

// Python's static file server over a folder, on 127.0.0.1 only, stopped on destruction.
class LocalHttpServer
{
public:
    explicit LocalHttpServer(const QString &folder)
        : m_port(freePort())
    {
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("--bind"),
                         QStringLiteral("127.0.0.1"), QString::number(m_port), QStringLiteral("--directory"),
                         folder});
    }
    ~LocalHttpServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }

    // Waits until the server accepts connections.
    bool ready()
    {
        if (!m_process.waitForStarted())
            return false;
        for (int attempt = 0; attempt < 100; ++attempt) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            if (socket.waitForConnected(100))
                return true;
            if (m_process.state() != QProcess::Running)
                return false;
            QTest::qWait(100);
        }
        return false;
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }

private:
    quint16 m_port;
    QProcess m_process;
};

// Leaves a marker in its working folder, so the test sees that it ran and where.
const QByteArray updaterScript = "#!/bin/sh\ntouch updater-ran\n";

QByteArray sha256(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

QStringList described(const test::ScriptedInteraction &ui)
{
    QStringList all;
    for (const auto &message : ui.messages)
        all.append(message.kind + QStringLiteral(": ") + message.text);
    return all;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString failed = QStringLiteral("information: NÃO FOI POSSÍVEL VERIFICAR SE EXISTE NOVA VERSÃO DO KELM!"
                                      "\r\rO SISTEMA VERIFICARÁ NA PRÓXIMA VEZ QUE FOR EXECUTADO!");
const QString rejected = QStringLiteral("error: ") + kUpdateRejectedMessage;

} // namespace

Q_DECLARE_METATYPE(UpdateOutcome)

class TestUpdateCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void serverAnswers_data();
    void serverAnswers();
    void serverDown();
    void noServerConfigured();
    void serverAddressComesFromTheInstallation_data();
    void serverAddressComesFromTheInstallation();

private:
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_site;
};

void TestUpdateCheck::init()
{
    m_data = std::make_unique<QTemporaryDir>();
    m_site = std::make_unique<QTemporaryDir>();
}

void TestUpdateCheck::serverAnswers_data()
{
    QTest::addColumn<QByteArray>("versionFile"); // null: not published
    QTest::addColumn<bool>("updaterPublished");
    QTest::addColumn<UpdateOutcome>("outcome");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("updaterRuns");

    const QByteArray current = version.toUtf8();
    const QByteArray digest = sha256(updaterScript);
    const QByteArray wrong = sha256("outro conteúdo");
    // clang-format off
    QTest::newRow("same version") << current + "\r\n" + digest + "\r\n" << true
        << UpdateOutcome::Continue << QStringList() << false;
    QTest::newRow("same version, no line end") << current << true
        << UpdateOutcome::Continue << QStringList() << false;
    QTest::newRow("trailing blank is another version") << current + " \r\n" + digest + "\r\n" << true
        << UpdateOutcome::UpdaterStarted << QStringList() << true;
    QTest::newRow("lower version, upper-case digest, LF ends") << "6.25.0.0\n" + digest.toUpper() + "\n" << true
        << UpdateOutcome::UpdaterStarted << QStringList() << true;
    QTest::newRow("checksum differs") << "6.27.0.0\r\n" + wrong + "\r\n" << true
        << UpdateOutcome::Continue << QStringList{rejected} << false;
    QTest::newRow("no checksum line") << QByteArray("6.27.0.0\r\n") << true
        << UpdateOutcome::Continue << QStringList{rejected} << false;
    QTest::newRow("version file missing") << QByteArray() << true
        << UpdateOutcome::Continue << QStringList{failed} << false;
    QTest::newRow("updater missing") << "6.27.0.0\r\n" + digest + "\r\n" << false
        << UpdateOutcome::Continue << QStringList{failed} << false;
    // clang-format on
}

void TestUpdateCheck::serverAnswers()
{
    QFETCH(QByteArray, versionFile);
    QFETCH(bool, updaterPublished);
    QFETCH(UpdateOutcome, outcome);
    QFETCH(QStringList, messages);
    QFETCH(bool, updaterRuns);

    const QDir site(m_site->path());
    if (!versionFile.isNull())
        QVERIFY(writeFile(site.filePath(QStringLiteral("arquivos_vortan/kelm.txt")), versionFile));
    if (updaterPublished)
        QVERIFY(writeFile(site.filePath(QStringLiteral("arquivos_vortan/Atualizar.exe")), updaterScript));
    LocalHttpServer server(m_site->path());
    QVERIFY(server.ready());

    test::ScriptedInteraction ui;
    QCOMPARE(runUpdateCheck(m_data->path(), server.url(), version, ui), outcome);
    QCOMPARE(described(ui), messages);

    const QDir data(m_data->path());
    const QString updater = data.filePath(QStringLiteral("AutoAtualizarKELM/Atualizar.exe"));
    const QString marker = data.filePath(QStringLiteral("updater-ran"));
    if (!versionFile.isNull()) {
        QCOMPARE(readFile(data.filePath(QStringLiteral("AutoAtualizarKELM/kelm.txt"))), versionFile);
    }
    // The headers of the last response are kept for whoever looks into a failed update.
    QVERIFY(readFile(data.filePath(QStringLiteral("Head.txt"))).startsWith("HTTP "));
    if (updaterRuns) {
        QCOMPARE(readFile(updater), updaterScript);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 20000);
    } else {
        // Not downloaded, or discarded before it could run.
        QVERIFY(!QFileInfo::exists(updater));
        QVERIFY(!QFileInfo::exists(marker));
    }
}

void TestUpdateCheck::serverDown()
{
    test::ScriptedInteraction ui;
    const QString closed = QStringLiteral("http://127.0.0.1:%1/").arg(freePort());
    QCOMPARE(runUpdateCheck(m_data->path(), closed, version, ui), UpdateOutcome::Continue);
    QCOMPARE(described(ui), QStringList{failed});
}

void TestUpdateCheck::noServerConfigured()
{
    test::ScriptedInteraction ui;
    QCOMPARE(runUpdateCheck(m_data->path(), QString(), version, ui), UpdateOutcome::Continue);
    QVERIFY(ui.messages.isEmpty());
    QVERIFY(QDir(m_data->path()).isEmpty());
}

void TestUpdateCheck::serverAddressComesFromTheInstallation_data()
{
    QTest::addColumn<QByteArray>("ini"); // null: no file
    QTest::addColumn<QString>("servidor");
    QTest::newRow("no file") << QByteArray() << QString();
    QTest::newRow("no section") << QByteArray("[outra]\nservidor=http://x/\n") << QString();
    QTest::newRow("empty address") << QByteArray("[atualizacao]\nservidor=\n") << QString();
    QTest::newRow("address, CR LF") << QByteArray("[atualizacao]\r\nservidor=http://10.0.0.5:8080/\r\n")
                                    << QStringLiteral("http://10.0.0.5:8080/");
}

void TestUpdateCheck::serverAddressComesFromTheInstallation()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, servidor);
    if (!ini.isNull())
        QVERIFY(writeFile(InstallSettings::fileName(m_data->path()), ini));
    QCOMPARE(InstallSettings::read(m_data->path()).atualizacao.servidor, servidor);
}

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
