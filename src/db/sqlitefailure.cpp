#include "db/sqlitefailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcKelmDb, "kelm.db", QtWarningMsg)

namespace kelm
{

namespace
{

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString fileRef(const QString &file)
{
    return file.isEmpty() ? QStringLiteral("O banco de dados")
                          : QStringLiteral("O banco de dados \"%1\"").arg(native(file));
}

#ifdef Q_OS_UNIX
// The process holding a lock that conflicts with a write lock on [start, start + length).
pid_t holderOfRange(const QString &file, off_t start, off_t length)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = start;
    probe.l_len = length;
    pid_t holder = 0;
    if (::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK && probe.l_pid > 0)
        holder = probe.l_pid;
    ::close(fd);
    return holder;
}

QString describeProcess(pid_t pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    QString name;
    if (comm.open(QIODevice::ReadOnly))
        name = QString::fromLocal8Bit(comm.readAll()).trimmed();
    // The name comes from another program: keep it printable and short.
    name.removeIf([](QChar c) { return !c.isPrint(); });
    name.truncate(40);
    return name.isEmpty() ? QStringLiteral("processo %1").arg(pid)
                          : QStringLiteral("%1, processo %2").arg(name).arg(pid);
}
#endif

QString noPermissionMessage(const QString &file)
{
    if (file.isEmpty())
        return QStringLiteral(
            "Sem permissão para gravar no banco de dados. Peça permissão de gravação a quem "
            "administra este computador.");
    const QFileInfo info(file);
    const QString folder = info.absolutePath();
    // In WAL mode the folder must take the files "-wal" and "-shm" beside the database.
    if (!QFileInfo(folder).isWritable())
        return QStringLiteral("Sem permissão para gravar na pasta \"%1\", onde está o banco de dados "
                              "(o KELM cria ali os arquivos %2-wal e %2-shm). Peça permissão de gravação "
                              "nessa pasta a quem administra este computador.")
            .arg(native(folder), info.fileName());
    if (info.exists() && !info.isWritable())
        return QStringLiteral("Sem permissão para gravar no banco de dados \"%1\". Peça permissão de "
                              "gravação nesse arquivo a quem administra este computador.")
            .arg(native(file));
    return QStringLiteral("Sem permissão para gravar no banco de dados \"%1\" ou na pasta \"%2\". Peça "
                          "permissão de gravação a quem administra este computador.")
        .arg(native(file), native(folder));
}

} // namespace

SqliteFailure classifySqliteCode(int code)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return SqliteFailure::Locked;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH:
        return SqliteFailure::NoPermission;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
        return SqliteFailure::Damaged;
    case SQLITE_FULL:
        return SqliteFailure::DiskFull;
    case SQLITE_IOERR:
        return SqliteFailure::DiskError;
    case SQLITE_CONSTRAINT:
        return SqliteFailure::Constraint;
    default:
        return SqliteFailure::Other;
    }
}

QString lockHolderOf(const QString &databaseFile)
{
#ifdef Q_OS_UNIX
    if (databaseFile.isEmpty())
        return {};
    // SQLite's lock bytes: the pending, reserved and shared range at 1 GiB in the database
    // file; the WAL writer's lock at byte 120 of the "-shm" index.
    constexpr off_t pendingByte = 0x40000000;
    pid_t holder = holderOfRange(databaseFile, pendingByte, 2 + 510);
    const QString shm = databaseFile + QStringLiteral("-shm");
    if (!holder && QFileInfo::exists(shm))
        holder = holderOfRange(shm, 120, 8);
    return holder ? describeProcess(holder) : QString();
#else
    Q_UNUSED(databaseFile);
    return {};
#endif
}

QString openerOf(const QString &databaseFile)
{
#ifdef Q_OS_UNIX
    if (databaseFile.isEmpty())
        return {};
    // Every connection to a WAL database holds a shared lock on byte 128 of the "-shm" index
    // (SQLite's "DMS" slot) for as long as it is open.
    const QString shm = databaseFile + QStringLiteral("-shm");
    const pid_t holder = QFileInfo::exists(shm) ? holderOfRange(shm, 128, 1) : 0;
    if (holder)
        return describeProcess(holder);
    return lockHolderOf(databaseFile);
#else
    Q_UNUSED(databaseFile);
    return {};
#endif
}

QString sqliteFailureMessage(int code, const QString &databaseFile, const QString &detail)
{
    switch (classifySqliteCode(code)) {
    case SqliteFailure::Locked: {
        const QString holder = lockHolderOf(databaseFile);
        return QStringLiteral("%1 está em uso por outro programa%2 e não pôde ser usado agora. Aguarde ou "
                              "feche esse programa e tente de novo.")
            .arg(fileRef(databaseFile), holder.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(holder));
    }
    case SqliteFailure::NoPermission:
        return noPermissionMessage(databaseFile);
    case SqliteFailure::Damaged:
        return QStringLiteral("%1 está danificado. Restaure a cópia de segurança mais recente "
                              "(KELM_BACKUP_….zip, na pasta do banco de dados).")
            .arg(fileRef(databaseFile));
    case SqliteFailure::DiskFull:
        return QStringLiteral("Não há espaço livre no disco para gravar %1.")
            .arg(databaseFile.isEmpty()
                     ? QStringLiteral("o banco de dados")
                     : QStringLiteral("o banco de dados \"%1\"").arg(native(databaseFile)));
    case SqliteFailure::DiskError:
        return QStringLiteral("Erro de leitura ou gravação no disco ao usar %1.")
            .arg(databaseFile.isEmpty()
                     ? QStringLiteral("o banco de dados")
                     : QStringLiteral("o banco de dados \"%1\"").arg(native(databaseFile)));
    case SqliteFailure::Constraint:
    case SqliteFailure::Other:
        break;
    }
    // Faults of the program or of a rule of the data rather than of the file: the text is
    // kept as it is (a trigger's or a constraint's own words) for whoever must correct it.
    const QString text = detail.trimmed();
    return text.isEmpty() ? QStringLiteral("Erro no banco de dados (código %1).").arg(code)
                          : QStringLiteral("Erro no banco de dados: %1").arg(text);
}

void logSqliteDetail(int code, const QString &detail, const QString &databaseFile)
{
    // A failure with no meaning for a person is a fault to be found: it is logged by default.
    if (classifySqliteCode(code) == SqliteFailure::Other)
        qCWarning(lcKelmDb).noquote() << "SQLite" << code << detail << databaseFile;
    else
        qCInfo(lcKelmDb).noquote() << "SQLite" << code << detail << databaseFile;
}

void logServerDetail(const QString &state, const QString &detail, const QString &server)
{
    qCWarning(lcKelmDb).noquote() << "PostgreSQL" << state << detail << server;
}

} // namespace kelm
