#include "backup/serverdump.h"

#include "db/sqlquery.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace kelm
{

namespace
{

// The newest version of a client tool: Debian installs each major version under
// /usr/lib/postgresql/N/bin, and a pg_dump refuses a server newer than itself.
QString postgresTool(const QString &name)
{
    QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(),
              [&](const QString &a, const QString &b) { return numeric.compare(a, b) > 0; });
    for (const QString &version : versions) {
        const QString path = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(version, name);
        if (QFileInfo(path).isExecutable())
            return path;
    }
    const QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        throw ServerDumpError(QStringLiteral("O programa %1 do PostgreSQL não está instalado (pacote "
                                             "postgresql-client).")
                                  .arg(name));
    return found;
}

// A client tool ends with this program: a command line killed during a restore or a backup
// leaves no pg_dump or pg_restore working on behind it.
void endsWithThisProgram(QProcess &process)
{
    process.setChildProcessModifier([] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may already have gone between the fork and the line above.
        if (::getppid() == 1)
            ::_exit(1);
    });
}

int toolMajorVersion(const QString &tool)
{
    QProcess process;
    endsWithThisProgram(process);
    process.start(tool, {QStringLiteral("--version")});
    if (!process.waitForFinished(30000))
        return 0;
    static const QRegularExpression version(QStringLiteral("\\)\\s+(\\d+)"));
    const QRegularExpressionMatch match = version.match(QString::fromUtf8(process.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QStringList connectionArguments(const DatabaseLocation &location)
{
    return {QStringLiteral("--host"), location.host, QStringLiteral("--port"), QString::number(location.port),
            QStringLiteral("--username"), location.user, QStringLiteral("--dbname"), location.name,
            // Never waits for a keyboard: libpq's own sources, or the password the person typed.
            QStringLiteral("--no-password")};
}

void run(const QString &tool, const QStringList &arguments, const DatabaseLocation &location,
         const QString &what)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!location.password.isEmpty())
        environment.insert(QStringLiteral("PGPASSWORD"), location.password);
    environment.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("15"));
    process.setProcessEnvironment(environment);
    endsWithThisProgram(process);
    process.start(tool, arguments);
    if (!process.waitForStarted())
        throw ServerDumpError(
            QStringLiteral("Não foi possível executar %1 (%2).").arg(tool, process.errorString()));
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString detail = QString::fromUtf8(process.readAllStandardError()).trimmed();
        throw ServerDumpError(
            QStringLiteral("%1 falhou: %2").arg(what, detail.isEmpty() ? process.errorString() : detail));
    }
}

} // namespace

void dumpServerDatabase(const QSqlDatabase &db, const DatabaseLocation &location, const QString &file)
{
    const QString tool = postgresTool(QStringLiteral("pg_dump"));
    const int server =
        SqlQuery(db, QStringLiteral("SELECT current_setting('server_version_num')::int / 10000"))
            .scalar()
            .toInt();
    const int own = toolMajorVersion(tool);
    if (own < server)
        throw ServerDumpError(
            QStringLiteral("O pg_dump instalado (versão %1) é mais antigo que o servidor (versão %2); "
                           "instale o postgresql-client da versão %2 ou mais nova.")
                .arg(own)
                .arg(server));
    // The dump holds the stored password forms: owner-only before pg_dump writes a byte,
    // whatever the umask (pg_dump truncates the file and keeps its mode).
    {
        QFile owned(file);
        if (!owned.open(QIODevice::WriteOnly) ||
            !owned.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw ServerDumpError(QStringLiteral("Não foi possível criar o arquivo \"%1\" (%2).")
                                      .arg(QDir::toNativeSeparators(file), owned.errorString()));
    }
    try {
        run(tool,
            QStringList{QStringLiteral("--format=custom"), QStringLiteral("--file"), file} +
                connectionArguments(location),
            location, QStringLiteral("A cópia do banco de dados pelo pg_dump"));
    } catch (...) {
        QFile::remove(file);
        throw;
    }
}

namespace
{

// pg_restore on a dump file alone (no server): its standard output, or its own words on failure.
QByteArray readDump(const QStringList &arguments, const QString &failure)
{
    QProcess process;
    endsWithThisProgram(process);
    process.start(postgresTool(QStringLiteral("pg_restore")), arguments);
    if (!process.waitForStarted())
        throw ServerDumpError(
            QStringLiteral("Não foi possível executar o pg_restore (%1).").arg(process.errorString()));
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString detail = QString::fromUtf8(process.readAllStandardError()).trimmed();
        throw ServerDumpError(failure + (detail.isEmpty() ? process.errorString() : detail));
    }
    return process.readAllStandardOutput();
}

} // namespace

void checkServerDump(const QString &file)
{
    serverDumpContents(file);
}

QString serverDumpContents(const QString &file)
{
    return QString::fromUtf8(
        readDump({QStringLiteral("--list"), file},
                 QStringLiteral("O pg_restore não consegue ler a cópia do banco de dados: ")));
}

void writeServerDumpScript(const QString &dump, const QString &list, const QString &script)
{
    readDump({QStringLiteral("--use-list"), list, QStringLiteral("--file"), script, dump},
             QStringLiteral("O pg_restore não consegue ler a cópia do banco de dados: "));
}

int otherServerConnections(const QSqlDatabase &db)
{
    return SqlQuery(db,
                    QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                   "AND pid <> pg_backend_pid() AND application_name = 'kelm'"))
        .scalar()
        .toInt();
}

} // namespace kelm
