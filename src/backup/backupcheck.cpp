#include "backup/backupcheck.h"

#include "backup/backup.h"
#include "backup/serverdump.h"
#include "backup/writefailure.h"
#include "backup/zipsupport.h"
#include "db/dberror.h"
#include "db/sqlitefunctions.h"
#include "db/sqlquery.h"
#include "session/sessionaudit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <cerrno>
#include <filesystem>
#include <unistd.h>

namespace kelm
{

namespace
{

constexpr qint64 kChunk = 1 << 20;

// A file being written that is removed again unless `kept`.
struct StagedFile {
    explicit StagedFile(const QString &path)
        : file(path)
    {
    }
    ~StagedFile()
    {
        if (!kept) {
            file.close();
            file.remove();
        }
    }
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;
    QFile file;
    bool kept = false;
};

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

BackupError notSound(const QString &archive, const QString &detail)
{
    return BackupError(QStringLiteral("O backup gravado em \"%1\" não passou na conferência: %2")
                           .arg(native(archive), detail));
}

// Every byte of the entry is read: libzip compares the checksum at its end.
void unpackEntry(const QString &path, const QString &entryName, const QString &target, const QString &archive)
{
    int openError = 0;
    ZipArchive zip(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &openError));
    if (!zip)
        throw notSound(archive,
                       QStringLiteral("não é um arquivo zip legível (%1).").arg(zipOpenError(openError)));
    const zip_int64_t index = zip_name_locate(zip.get(), entryName.toUtf8().constData(), 0);
    if (index < 0)
        throw notSound(archive, QStringLiteral("não contém \"%1\".").arg(entryName));
    ZipEntry entry(zip_fopen_index(zip.get(), zip_uint64_t(index), 0));
    if (!entry)
        throw notSound(archive, zipError(zip.get()));
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly) ||
        !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw BackupError(QStringLiteral("Não foi possível conferir o arquivo \"%1\": \"%2\" não pode ser "
                                         "gravado (%3).")
                              .arg(native(archive), native(target), out.errorString()));
    QByteArray buffer(kChunk, Qt::Uninitialized);
    zip_int64_t read = 0;
    while ((read = zip_fread(entry.get(), buffer.data(), zip_uint64_t(buffer.size()))) > 0) {
        if (out.write(buffer.constData(), read) != read)
            throw BackupError(
                QStringLiteral("Não foi possível conferir o arquivo \"%1\": \"%2\" não pode ser "
                               "gravado (%3).")
                    .arg(native(archive), native(target), out.errorString()));
    }
    if (read < 0)
        throw notSound(archive, QString::fromLocal8Bit(zip_file_strerror(entry.get())));
}

// Opened read-only, with this system's SQL functions (an index may use its collation), and
// without the opening checks of the live database: only what is in the file is judged.
void checkDatabaseFile(const QString &archive, const QString &file)
{
    static int serial = 0;
    const QString connection = QStringLiteral("kelm-conferencia-backup-%1").arg(++serial);
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        try {
            if (!db.open())
                throw DbError(db.lastError().text());
            installSqliteFunctions(db);
            const QString verdict =
                SqlQuery(db, QStringLiteral("PRAGMA integrity_check")).scalar().toString();
            if (verdict != QStringLiteral("ok"))
                failure = QStringLiteral("o banco de dados está danificado (%1).").arg(verdict);
            // An empty file opens as an empty database and passes the check.
            else if (SqlQuery(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'"))
                         .scalar()
                         .toInt() == 0)
                failure = QStringLiteral("o banco de dados está vazio.");
        } catch (const DbError &error) {
            failure = QStringLiteral("o banco de dados não abre (%1).").arg(error.message());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!failure.isEmpty())
        throw notSound(archive, failure);
}

} // namespace

void verifyBackupArchive(const QString &archive, const QString &entryName, const QString &workFolder,
                         const QString &shownPath)
{
    const QString shown = shownPath.isEmpty() ? archive : shownPath;
    QTemporaryDir work(QDir(workFolder).filePath(QStringLiteral(".KELM_CONFERENCIA-XXXXXX")));
    if (!work.isValid())
        throw BackupError(QStringLiteral("Não foi possível criar uma pasta temporária em \"%1\" (%2)")
                              .arg(native(workFolder), work.errorString()));
    const bool dump = entryName.endsWith(QStringLiteral(".dump"));
    const QString unpacked = work.filePath(dump ? QStringLiteral("banco.dump") : QStringLiteral("banco.db"));
    unpackEntry(archive, entryName, unpacked, shown);
    if (!dump) {
        checkDatabaseFile(shown, unpacked);
        return;
    }
    try {
        checkServerDump(unpacked);
    } catch (const ServerDumpError &error) {
        throw notSound(shown, error.message());
    }
}

bool sameFileContents(const QString &first, const QString &second)
{
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    while (!a.atEnd()) {
        const QByteArray chunk = a.read(kChunk);
        if (chunk.isEmpty() || chunk != b.read(kChunk))
            return false;
    }
    return b.atEnd();
}

QString copyBackupArchive(const QString &archive, const QString &folder, const SessionAudit &audit)
{
    const QFileInfo target(folder);
    if (folder.isEmpty() || !target.isDir())
        throw BackupError(QStringLiteral("A pasta \"%1\" não foi encontrada. Verifique se o disco ou a "
                                         "pasta da rede está disponível.")
                              .arg(native(folder)));
    const QString copy = QDir(target.absoluteFilePath()).filePath(QFileInfo(archive).fileName());
    QFile source(archive);
    if (!source.open(QIODevice::ReadOnly))
        throw BackupError(
            QStringLiteral("Não foi possível ler \"%1\" (%2).").arg(native(archive), source.errorString()));
    // Written under a name of its own, forced to the disk, read back and compared, and only then
    // put in the place of the day's earlier copy: a full disk or a drive pulled out halfway
    // leaves that copy as it was.
    if (QFileInfo(copy).exists() && !QFileInfo(copy).isFile())
        throw BackupError(
            QStringLiteral("Não foi possível gravar na pasta \"%1\" (o nome \"%2\" pertence a uma "
                           "pasta).")
                .arg(native(target.absoluteFilePath()), QFileInfo(copy).fileName()));
    const QString staged = copy + QStringLiteral(".gravando");
    QFile::remove(staged);
    StagedFile out(staged);
    const auto failed = [&](int error, const QString &systemText) {
        return BackupError(
            QStringLiteral("Não foi possível gravar a cópia na pasta \"%1\" (%2). A cópia "
                           "anterior deste dia, se havia, foi mantida.")
                .arg(native(target.absoluteFilePath()), writeFailureReason(error, systemText)));
    };
    if (!out.file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered) ||
        !out.file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw failed(errno, out.file.errorString());
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(kChunk);
        if (chunk.isEmpty())
            break;
        errno = 0;
        if (out.file.write(chunk) != chunk.size())
            throw failed(errno ? errno : ENOSPC, out.file.errorString());
    }
    if (source.error() != QFileDevice::NoError)
        throw BackupError(
            QStringLiteral("Não foi possível ler \"%1\" (%2).").arg(native(archive), source.errorString()));
    if (::fsync(out.file.handle()) != 0)
        throw failed(errno, out.file.errorString());
    out.file.close();
    if (!sameFileContents(archive, staged))
        throw BackupError(
            QStringLiteral("A cópia gravada na pasta \"%1\" não ficou igual ao arquivo do backup "
                           "e foi apagada. A cópia anterior deste dia, se havia, foi mantida.")
                .arg(native(target.absoluteFilePath())));
    try {
        audit.recordTogether(
            QStringLiteral("BACKUP copiado para a segunda pasta: %1 ;").arg(eventoArquivo(copy)), [&] {
                std::error_code renamed;
                std::filesystem::rename(QFile::encodeName(staged).toStdString(),
                                        QFile::encodeName(copy).toStdString(), renamed);
                if (renamed)
                    throw BackupError(QStringLiteral("Não foi possível gravar na pasta \"%1\" (%2).")
                                          .arg(native(target.absoluteFilePath()),
                                               QString::fromLocal8Bit(renamed.message())));
                out.kept = true;
            });
    } catch (const DbError &error) {
        throw BackupError(QStringLiteral("A cópia não pôde ser registrada no histórico de operações (%1).")
                              .arg(error.message()));
    }
    return copy;
}

} // namespace kelm
