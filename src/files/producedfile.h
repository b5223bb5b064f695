#pragma once

#include "common/kelmerror.h"
#include "session/sessionaudit.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>

class QIODevice;
class QSaveFile;

namespace kelm
{

// A file that could not be written: "Não foi possível gravar o arquivo \"…\": " + the reason.
class FileWriteError : public KelmError
{
public:
    using KelmError::KelmError;
};

// A file the system writes for a person (a DIRF, GFIP or consolidator file, a report saved as
// PDF or spreadsheet), put in place together with the history event that names it. The content
// is first written whole beside the final name; commit() then inserts the event and renames the
// file into place in one transaction. A file that cannot be written leaves no event; an event
// that cannot be stored leaves no new file (an earlier file of the same name stays as it was).
// Without a session only the file is written.
class ProducedFile
{
public:
    // Opens the temporary file of `path` for writing. Raises FileWriteError.
    ProducedFile(const SessionAudit &audit, const QString &path);
    ~ProducedFile(); // discarded unless committed
    ProducedFile(const ProducedFile &) = delete;
    ProducedFile &operator=(const ProducedFile &) = delete;

    QIODevice &device();
    // Appends `bytes` to the temporary file. Raises FileWriteError.
    void write(QByteArrayView bytes);
    // "GERAÇÃO de Arquivo <what>: <name> - pasta <folder> ;", then the file in place. Raises
    // FileWriteError, or DbError when the event cannot be stored.
    void commit(const QString &what);

private:
    SessionAudit m_audit;
    std::unique_ptr<QSaveFile> m_file;
};

// `bytes` as the whole of `path`, through a ProducedFile.
void writeProducedFile(const SessionAudit &audit, const QString &path, const QByteArray &bytes,
                       const QString &what);

} // namespace kelm
