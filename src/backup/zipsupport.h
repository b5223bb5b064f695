#pragma once

#include <QString>
#include <memory>
#include <zip.h>

namespace kelm
{

struct ZipDiscard {
    // Discarding leaves the archive on disk exactly as it was opened.
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipDiscard>;

struct ZipFileClose {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
using ZipEntry = std::unique_ptr<zip_file_t, ZipFileClose>;

// libzip's text for the error code zip_open() gave.
QString zipOpenError(int code);
// libzip's text for the last error on an open archive.
QString zipError(zip_t *archive);

} // namespace kelm
