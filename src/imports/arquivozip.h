#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>

struct zip;
struct zip_file;

namespace kelm
{

// A zip archive opened read-only (the container of .xlsx and .ods workbooks). Throws
// PlanilhaErro when the file is not a zip archive.
class ArquivoZip
{
public:
    explicit ArquivoZip(const QString &caminho);
    ~ArquivoZip();
    ArquivoZip(const ArquivoZip &) = delete;
    ArquivoZip &operator=(const ArquivoZip &) = delete;

    bool contem(const QString &nome) const;
    // A small entry as a whole (at most `limite` bytes; a bigger one throws PlanilhaErro).
    QByteArray ler(const QString &nome, qint64 limite = 64 * 1024 * 1024) const;
    // An entry read as it is needed, so a long worksheet never sits in memory whole. Empty
    // when the archive has no such entry.
    std::unique_ptr<QIODevice> abrir(const QString &nome) const;

private:
    QString m_caminho;
    zip *m_zip = nullptr;
};

} // namespace kelm
