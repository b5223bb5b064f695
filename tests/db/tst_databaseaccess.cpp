#include "db/database.h"
#include "db/dberror.h"
#include "fixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace kelm;

namespace
{

QByteArray fileDigest(const QString &file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

int modeOf(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
#else
    Q_UNUSED(path);
    return -1;
#endif
}

bool setMode(const QString &path, int mode)
{
#ifdef Q_OS_UNIX
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
#else
    Q_UNUSED(path);
    Q_UNUSED(mode);
    return false;
#endif
}

// SQLite's English must not reach a person; the message says what is true in Portuguese.
bool hasSqliteEnglish(const QString &message)
{
    for (const char *word : {"database ", "locked", "readonly", "unable", "malformed", "file is", "disk "}) {
        if (message.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The sqlite3 tool holding the file in exclusive mode until it is stopped.
class LockingTool
{
public:
    explicit LockingTool(const QString &file)
    {
        m_process.start(QStringLiteral("sqlite3"), {file});
        m_process.write("PRAGMA locking_mode = EXCLUSIVE;\nBEGIN EXCLUSIVE;\n"
                        "INSERT INTO tbl_audit (id_evento) VALUES ('bloqueio');\nSELECT 'pronto';\n");
    }
    ~LockingTool()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished();
    }
    bool holding()
    {
        while (!m_output.contains("pronto")) {
            if (!m_process.waitForReadyRead(30000))
                return false;
            m_output += m_process.readAllStandardOutput();
        }
        return true;
    }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    QByteArray m_output;
};

} // namespace

class TestDatabaseAccess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void lockedFileIsCalledLocked();
    void unwritableIsCalledNoPermission_data();
    void unwritableIsCalledNoPermission();
    void olderFileBecomesOwnerOnly();
};

// A valid database held by another program is not damaged: the message says who holds it,
// and the file is left as it was.
void TestDatabaseAccess::lockedFileIsCalledLocked()
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        QSKIP("the sqlite3 tool is not installed");
    test::TempDataFolder folder;
    folder.createDatabase();
    LockingTool tool(folder.databaseFile());
    QVERIFY(tool.holding());

    Database::setBusyTimeout(300);
    QString message;
    bool damaged = false;
    try {
        Database::open(folder.databaseFile());
    } catch (const NotKelmDatabase &error) {
        damaged = true;
        message = error.message();
    } catch (const DbError &error) {
        message = error.message();
    }
    Database::setBusyTimeout(15000);
    QVERIFY2(!damaged, qPrintable(message));
    QCOMPARE(message, QStringLiteral("O banco de dados \"%1\" está em uso por outro programa (sqlite3, processo %2) "
                                     "e não pôde ser usado agora. Aguarde ou feche esse programa e tente de novo.")
                          .arg(QDir::toNativeSeparators(folder.databaseFile()))
                          .arg(tool.pid()));
}

void TestDatabaseAccess::unwritableIsCalledNoPermission_data()
{
    QTest::addColumn<bool>("folderReadOnly");
    QTest::addColumn<QString>("messageStart");
    QTest::newRow("folder without write permission")
        << true << QStringLiteral("Sem permissão para gravar na pasta \"%1\", onde está o banco de dados");
    QTest::newRow("file without write permission")
        << false << QStringLiteral("Sem permissão para gravar no banco de dados \"%2\".");
}

// kelm-cli upgrade, run by an account that may read but not write: the message names the
// permission and the place, never damage. The administrator account writes everywhere, so
// as root the command runs as "nobody" over files handed to it.
void TestDatabaseAccess::unwritableIsCalledNoPermission()
{
#ifdef Q_OS_UNIX
    QFETCH(bool, folderReadOnly);
    QFETCH(QString, messageStart);
    test::TempDataFolder folder;
    folder.createDatabase();
    const QString file = folder.databaseFile();
    const QString databaseFolder = QFileInfo(file).absolutePath();
    const bool asRoot = ::geteuid() == 0;
    constexpr uid_t nobody = 65534;
    if (asRoot) {
        QVERIFY(setMode(folder.path(), 0755));
        QCOMPARE(::chown(QFile::encodeName(databaseFolder).constData(), nobody, nobody), 0);
        QCOMPARE(::chown(QFile::encodeName(file).constData(), nobody, nobody), 0);
    }
    QVERIFY(setMode(file, folderReadOnly ? 0600 : 0400));
    QVERIFY(setMode(databaseFolder, folderReadOnly ? 0555 : 0755));
    const QByteArray before = fileDigest(file);

    QProcess cli;
    if (asRoot) {
        cli.setChildProcessModifier([] {
            if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                ::_exit(99);
        });
    }
    cli.start(QStringLiteral(KELM_CLI_PATH), {QStringLiteral("--data-dir"), folder.path(), QStringLiteral("upgrade")});
    QVERIFY(cli.waitForFinished(60000));
    const QString err = QString::fromUtf8(cli.readAllStandardError()).trimmed();
    setMode(databaseFolder, 0755);

    QCOMPARE(cli.exitCode(), 1);
    const QString expected = messageStart.replace(QStringLiteral("%1"), QDir::toNativeSeparators(databaseFolder))
                                 .replace(QStringLiteral("%2"), QDir::toNativeSeparators(file));
    QVERIFY2(err.startsWith(expected), qPrintable(err));
    QVERIFY2(!err.contains(QStringLiteral("danificado")), qPrintable(err));
    QVERIFY2(!hasSqliteEnglish(err), qPrintable(err));
    QCOMPARE(fileDigest(file), before);
#else
    QSKIP("Unix permissions");
#endif
}

// A database left readable by others by an older release, with its WAL files, is made
// owner-only when it is opened.
void TestDatabaseAccess::olderFileBecomesOwnerOnly()
{
#ifdef Q_OS_UNIX
    test::TempDataFolder folder;
    const QString file = folder.databaseFile();
    {
        auto dm = folder.createDatabase();
        dm->RegistraEvento(QStringLiteral("antes;"), QStringLiteral("teste"));
        QVERIFY(setMode(file, 0644));
        QVERIFY(setMode(file + QStringLiteral("-wal"), 0644));
        QVERIFY(setMode(file + QStringLiteral("-shm"), 0644));
        // Reopened while the WAL files exist, as the upgrade of an older file would be.
        auto again = Database::open(file);
        QCOMPARE(modeOf(file), 0600);
        QCOMPARE(modeOf(file + QStringLiteral("-wal")), 0600);
        QCOMPARE(modeOf(file + QStringLiteral("-shm")), 0600);
    }
    QVERIFY(setMode(file, 0644));
    auto dm = Database::open(file);
    QCOMPARE(modeOf(file), 0600);
    QCOMPARE(modeOf(file + QStringLiteral("-wal")), 0600);
    QCOMPARE(modeOf(file + QStringLiteral("-shm")), 0600);
#else
    QSKIP("Unix permissions");
#endif
}

void TestDatabaseAccess::initTestCase()
{
    KELM_SKIP_ON_POSTGRES("about access to the SQLite file: locks, read-only files and folders, permissions");
}

QTEST_GUILESS_MAIN(TestDatabaseAccess)
#include "tst_databaseaccess.moc"
