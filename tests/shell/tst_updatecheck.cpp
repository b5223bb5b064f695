#include "scriptedinteraction.h"
#include "session/installsettings.h"
#include "shell/updatecheck.h"
#include "shell/updatesignature.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <nettle/eddsa.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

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

// A signing key made for the test run; the release key's private half is never here.
struct TestKey {
    QByteArray privateKey;
    QByteArray publicKey;

    TestKey()
        : privateKey(ED25519_KEY_SIZE, Qt::Uninitialized)
        , publicKey(ED25519_KEY_SIZE, Qt::Uninitialized)
    {
        QRandomGenerator::system()->generate(privateKey.begin(), privateKey.end());
        ed25519_sha512_public_key(reinterpret_cast<uint8_t *>(publicKey.data()),
                                  reinterpret_cast<const uint8_t *>(privateKey.constData()));
    }

    // The signature file's text, as the release signer publishes it.
    QByteArray sign(const QByteArray &message) const
    {
        QByteArray signature(ED25519_SIGNATURE_SIZE, Qt::Uninitialized);
        ed25519_sha512_sign(reinterpret_cast<const uint8_t *>(publicKey.constData()),
                            reinterpret_cast<const uint8_t *>(privateKey.constData()), size_t(message.size()),
                            reinterpret_cast<const uint8_t *>(message.constData()),
                            reinterpret_cast<uint8_t *>(signature.data()));
        return signature.toBase64() + "\n";
    }
};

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
    void signatureChecks();
    void versionOrder_data();
    void versionOrder();
    void oversizedVersionFileIsCut();
    void drippingServerIsCutAtTheDeadline();
    void administratorKey_data();
    void administratorKey();
    void administratorKeyThroughALink_data();
    void administratorKeyThroughALink();
    void serverDown();
    void noServerConfigured();
    void serverAddressComesFromTheInstallation_data();
    void serverAddressComesFromTheInstallation();

private:
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_site;
    TestKey m_key;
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
    // "both": the version file and the updater signed with the trusted key; "none"; "version
    // only"; "other key": both signed by a key the program does not trust; "altered": the
    // version file changed after it was signed.
    QTest::addColumn<QString>("signatures");
    QTest::addColumn<UpdateOutcome>("outcome");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("updaterRuns");

    const QByteArray current = version.toUtf8();
    const QByteArray digest = sha256(updaterScript);
    const QByteArray wrong = sha256("outro conteúdo");
    const QString both = QStringLiteral("both");
    // The third line: the last day the offer is valid (the check runs on 2026-06-01 here).
    const QByteArray valid = "2026-06-01\r\n";
    const QByteArray offer = "6.27.0.0\r\n" + digest + "\r\n" + valid;
    // clang-format off
    QTest::newRow("same version") << current + "\r\n" + digest + "\r\n" << true << both
        << UpdateOutcome::Continue << QStringList() << false;
    QTest::newRow("same version, unsigned: nothing to run") << current << true << QStringLiteral("none")
        << UpdateOutcome::Continue << QStringList() << false;
    QTest::newRow("trailing blank: the same version") << current + " \r\n" + digest + "\r\n" + valid << true
        << both << UpdateOutcome::Continue << QStringList() << false;
    QTest::newRow("older signed release sent again") << "6.25.0.0\r\n" + digest + "\r\n" + valid << true
        << both << UpdateOutcome::Continue << QStringList() << false;
    QTest::newRow("not a version") << "seis\r\n" + digest + "\r\n" + valid << true << both
        << UpdateOutcome::Continue << QStringList() << false;
    QTest::newRow("newer version, upper-case digest, LF ends") << "6.27.0.0\n" + digest.toUpper() + "\n2026-06-01\n"
        << true << both << UpdateOutcome::UpdaterStarted << QStringList() << true;
    QTest::newRow("newer by its fourth number") << "6.26.1.1\r\n" + digest + "\r\n" + valid << true << both
        << UpdateOutcome::UpdaterStarted << QStringList() << true;
    QTest::newRow("offer expired the day before") << "6.27.0.0\r\n" + digest + "\r\n2026-05-31\r\n" << true
        << both << UpdateOutcome::Continue
        << QStringList{QStringLiteral("error: ") + updateExpiredMessage(QDate(2026, 5, 31))} << false;
    QTest::newRow("no validity line") << "6.27.0.0\r\n" + digest + "\r\n" << true << both
        << UpdateOutcome::Continue << QStringList{rejected} << false;
    QTest::newRow("server vouches for its own updater, unsigned") << offer << true
        << QStringLiteral("none") << UpdateOutcome::Continue << QStringList{rejected} << false;
    QTest::newRow("updater unsigned") << offer << true
        << QStringLiteral("version only") << UpdateOutcome::Continue << QStringList{rejected} << false;
    QTest::newRow("signed by an untrusted key") << offer << true
        << QStringLiteral("other key") << UpdateOutcome::Continue << QStringList{rejected} << false;
    QTest::newRow("version file altered after signing") << offer << true
        << QStringLiteral("altered") << UpdateOutcome::Continue << QStringList{rejected} << false;
    QTest::newRow("checksum differs") << "6.27.0.0\r\n" + wrong + "\r\n" + valid << true << both
        << UpdateOutcome::Continue << QStringList{rejected} << false;
    QTest::newRow("no checksum line") << QByteArray("6.27.0.0\r\n") << true << both
        << UpdateOutcome::Continue << QStringList{rejected} << false;
    QTest::newRow("version file missing") << QByteArray() << true << both
        << UpdateOutcome::Continue << QStringList{failed} << false;
    QTest::newRow("updater missing") << offer << false << both
        << UpdateOutcome::Continue << QStringList{failed} << false;
    // clang-format on
}

void TestUpdateCheck::serverAnswers()
{
    QFETCH(QByteArray, versionFile);
    QFETCH(bool, updaterPublished);
    QFETCH(QString, signatures);
    QFETCH(UpdateOutcome, outcome);
    QFETCH(QStringList, messages);
    QFETCH(bool, updaterRuns);

    const QDir site(m_site->path());
    const TestKey other;
    const TestKey &signer = signatures == QStringLiteral("other key") ? other : m_key;
    const bool signVersion = signatures != QStringLiteral("none");
    const bool signUpdater = signVersion && signatures != QStringLiteral("version only");
    if (!versionFile.isNull()) {
        QVERIFY(writeFile(site.filePath(QStringLiteral("arquivos_vortan/kelm.txt")), versionFile));
        const QByteArray signedText =
            signatures == QStringLiteral("altered") ? QByteArray("6.27.0.1\r\n") : versionFile;
        if (signVersion)
            QVERIFY(writeFile(site.filePath(QStringLiteral("arquivos_vortan/kelm.txt.sig")),
                              signer.sign(signedText)));
    }
    if (updaterPublished) {
        QVERIFY(writeFile(site.filePath(QStringLiteral("arquivos_vortan/Atualizar.exe")), updaterScript));
        if (signUpdater)
            QVERIFY(writeFile(site.filePath(QStringLiteral("arquivos_vortan/Atualizar.exe.sig")),
                              signer.sign(updaterScript)));
    }
    LocalHttpServer server(m_site->path());
    QVERIFY(server.ready());

    test::ScriptedInteraction ui;
    UpdateCheckLimits limits;
    limits.publicKey = m_key.publicKey;
    limits.today = QDate(2026, 6, 1);
    QCOMPARE(runUpdateCheck(m_data->path(), server.url(), version, ui, limits), outcome);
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

void TestUpdateCheck::versionOrder_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order"); // 2: not comparable
    QTest::newRow("greater minor") << QStringLiteral("6.27.0.0") << QStringLiteral("6.26.1.0") << 1;
    QTest::newRow("numbers, not text") << QStringLiteral("6.3") << QStringLiteral("6.10") << -1;
    QTest::newRow("missing parts are 0") << QStringLiteral("6.26.1") << QStringLiteral("6.26.1.0") << 0;
    QTest::newRow("blanks around") << QStringLiteral(" 6.26.1.0 ") << QStringLiteral("6.26.1.0") << 0;
    QTest::newRow("leading zeros") << QStringLiteral("6.026.1.0") << QStringLiteral("6.26.1.0") << 0;
    QTest::newRow("empty part") << QStringLiteral("6..1") << QStringLiteral("6.26") << 2;
    QTest::newRow("sign") << QStringLiteral("6.-1") << QStringLiteral("6.26") << 2;
    QTest::newRow("letters") << QStringLiteral("6.27b") << QStringLiteral("6.26") << 2;
    QTest::newRow("empty") << QString() << QStringLiteral("6.26") << 2;
}

void TestUpdateCheck::versionOrder()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    QCOMPARE(compareVersions(a, b).value_or(2), order);
}

// Vectors 1 and 2 of RFC 8032, section 7.1: the verification is the standard one.
void TestUpdateCheck::signatureChecks()
{
    const QByteArray key1 =
        QByteArray::fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    const QByteArray sig1 = QByteArray::fromHex(
        "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46b"
        "d25bf5f0595bbe24655141438e7a100b");
    const QByteArray key2 =
        QByteArray::fromHex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c");
    const QByteArray sig2 = QByteArray::fromHex(
        "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c"
        "387b2eaeb4302aeeb00d291612bb0c00");
    QVERIFY(verifyEd25519(key1, QByteArray(), sig1));
    QVERIFY(verifyEd25519(key2, QByteArray::fromHex("72"), sig2));
    QVERIFY(!verifyEd25519(key2, QByteArray::fromHex("73"), sig2));
    QVERIFY(!verifyEd25519(key1, QByteArray::fromHex("72"), sig2));
    QVERIFY(!verifyEd25519(key2, QByteArray::fromHex("72"), sig2.left(63)));

    QCOMPARE(parseSignature(sig2.toBase64() + "\r\n"), std::optional<QByteArray>(sig2));
    QCOMPARE(parseSignature(sig2.toBase64().left(80)), std::optional<QByteArray>());
    QCOMPARE(parseSignature("não é base64 !"), std::optional<QByteArray>());
    QCOMPARE(builtInUpdateKey().size(), 32);
}

namespace
{

// A server on 127.0.0.1 that answers every request with a header and then whatever
// `feed` writes, at its own pace, for as long as the client stays.
class OddServer : public QObject
{
public:
    explicit OddServer(std::function<void(QTcpSocket *)> feed)
        : m_feed(std::move(feed))
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->property("answered").toBool() && socket->readAll().contains("\r\n\r\n")) {
                        socket->setProperty("answered", true);
                        m_feed(socket);
                    }
                });
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
    std::function<void(QTcpSocket *)> m_feed;
};

} // namespace

// A version file of a gigabyte and a half is cut at the cap, never held in memory whole.
void TestUpdateCheck::oversizedVersionFileIsCut()
{
    const QByteArray block(1024 * 1024, 'x');
    qint64 sent = 0;
    OddServer server([&](QTcpSocket *socket) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n");
        auto more = [&, socket] {
            if (sent < qint64(1536) * 1024 * 1024 && socket->state() == QAbstractSocket::ConnectedState &&
                socket->bytesToWrite() < 4 * block.size()) {
                sent += socket->write(block);
            }
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
    });
    test::ScriptedInteraction ui;
    UpdateCheckLimits limits;
    limits.publicKey = m_key.publicKey;
    QCOMPARE(runUpdateCheck(m_data->path(), server.url(), version, ui, limits), UpdateOutcome::Continue);
    QCOMPARE(described(ui), QStringList{failed});
    QVERIFY(!QFileInfo::exists(QDir(m_data->path()).filePath(QStringLiteral("AutoAtualizarKELM/kelm.txt"))));
    QVERIFY(sent < qint64(1536) * 1024 * 1024);
}

// A byte now and then keeps a connection alive; the deadline covers the whole transfer.
void TestUpdateCheck::drippingServerIsCutAtTheDeadline()
{
    OddServer server([](QTcpSocket *socket) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n6");
        auto *drip = new QTimer(socket);
        QObject::connect(drip, &QTimer::timeout, socket, [socket] { socket->write("."); });
        drip->start(200);
    });
    test::ScriptedInteraction ui;
    UpdateCheckLimits limits;
    limits.publicKey = m_key.publicKey;
    QCOMPARE(runUpdateCheck(m_data->path(), server.url(), version, ui, limits), UpdateOutcome::Continue);
    QCOMPARE(described(ui), QStringList{failed});
}

void TestUpdateCheck::administratorKey_data()
{
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<bool>("ownedByAdministrator");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("honoured");
    const QByteArray hex = m_key.publicKey.toHex() + "\n";
    QTest::newRow("administrator's, read-only for others") << 0644 << true << hex << true;
    QTest::newRow("writable by others") << 0666 << true << hex << false;
    QTest::newRow("writable by the group") << 0664 << true << hex << false;
    QTest::newRow("owned by another user") << 0644 << false << hex << false;
    QTest::newRow("not a key") << 0644 << true << QByteArray("abc\n") << false;
}

void TestUpdateCheck::administratorKey()
{
    QFETCH(int, fileMode);
    QFETCH(bool, ownedByAdministrator);
    QFETCH(QByteArray, content);
    QFETCH(bool, honoured);
#ifdef Q_OS_UNIX
    if (::geteuid() != 0)
        QSKIP("needs the administrator account to hand the file to root or to another user");
    const QString file = QDir(m_data->path()).filePath(QStringLiteral("chave.pub"));
    QVERIFY(writeFile(file, content));
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(fileMode)), 0);
    if (!ownedByAdministrator)
        QCOMPARE(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
    const auto key = administratorUpdateKey(file);
    QCOMPARE(key.has_value(), honoured);
    QCOMPARE(updatePublicKey(file), honoured ? m_key.publicKey : builtInUpdateKey());
    if (honoured) {
        // The folder counts too: one anybody may write lets anybody swap the file.
        QCOMPARE(::chmod(QFile::encodeName(m_data->path()).constData(), 0777), 0);
        QVERIFY(!administratorUpdateKey(file));
    }
#else
    QSKIP("Unix ownership");
#endif
}

void TestUpdateCheck::administratorKeyThroughALink_data()
{
    QTest::addColumn<int>("targetFolderMode");
    QTest::addColumn<bool>("honoured");
    QTest::newRow("target in the administrator's folder") << 0755 << true;
    QTest::newRow("target in a folder anybody may write") << 0777 << false;
    QTest::newRow("target in a folder the group may write") << 0775 << false;
}

// The link's folder is sound; what counts is where the key really is.
void TestUpdateCheck::administratorKeyThroughALink()
{
    QFETCH(int, targetFolderMode);
    QFETCH(bool, honoured);
#ifdef Q_OS_UNIX
    if (::geteuid() != 0)
        QSKIP("needs the administrator account for files owned by root");
    const QDir data(m_data->path());
    const QString target = data.filePath(QStringLiteral("alvo/chave.pub"));
    QVERIFY(writeFile(target, m_key.publicKey.toHex() + "\n"));
    QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0644), 0);
    QCOMPARE(::chmod(QFile::encodeName(data.filePath(QStringLiteral("alvo"))).constData(),
                     mode_t(targetFolderMode)),
             0);
    QVERIFY(data.mkpath(QStringLiteral("etc")));
    const QString link = data.filePath(QStringLiteral("etc/chave-atualizacao.pub"));
    QVERIFY(QFile::link(QStringLiteral("../alvo/chave.pub"), link));
    QCOMPARE(administratorUpdateKey(link).has_value(), honoured);
#else
    QSKIP("Unix ownership");
#endif
}

void TestUpdateCheck::serverDown()
{
    test::ScriptedInteraction ui;
    const QString closed = QStringLiteral("http://127.0.0.1:%1/").arg(freePort());
    UpdateCheckLimits limits;
    limits.publicKey = m_key.publicKey;
    QCOMPARE(runUpdateCheck(m_data->path(), closed, version, ui, limits), UpdateOutcome::Continue);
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
