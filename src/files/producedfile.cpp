#include "files/producedfile.h"

#include <QDir>
#include <QSaveFile>

namespace kelm
{

namespace
{

FileWriteError failure(const QSaveFile &file)
{
    return FileWriteError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                              .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
}

} // namespace

ProducedFile::ProducedFile(const SessionAudit &audit, const QString &path)
    : m_audit(audit)
    , m_file(std::make_unique<QSaveFile>(path))
{
    if (!m_file->open(QIODevice::WriteOnly))
        throw failure(*m_file);
}

ProducedFile::~ProducedFile() = default;

QIODevice &ProducedFile::device()
{
    return *m_file;
}

void ProducedFile::write(QByteArrayView bytes)
{
    if (m_file->write(bytes.data(), bytes.size()) != bytes.size())
        throw failure(*m_file);
}

void ProducedFile::commit(const QString &what)
{
    m_audit.recordTogether(
        QStringLiteral("GERAÇÃO de Arquivo %1: %2 ;").arg(what, eventoArquivo(m_file->fileName())), [this] {
            // Renamed into place only now; a write that failed earlier fails here.
            if (!m_file->commit())
                throw failure(*m_file);
        });
}

void writeProducedFile(const SessionAudit &audit, const QString &path, const QByteArray &bytes,
                       const QString &what)
{
    ProducedFile file(audit, path);
    file.write(bytes);
    file.commit(what);
}

} // namespace kelm
