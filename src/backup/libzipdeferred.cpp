// libzip's functions the backups and the spreadsheet readers call, loaded on first use.
#include "util/deferredlibrary.h"

#include <zip.h>

namespace
{
kelm::DeferredLibrary libzip(QStringLiteral(KELM_LIBZIP_SONAME));
} // namespace

// clang-format off
KELM_DEFERRED_FUNCTION(libzip, int, zip_close, (zip_t *archive), (archive))
KELM_DEFERRED_FUNCTION(libzip, int, zip_delete, (zip_t *archive, zip_uint64_t index), (archive, index))
KELM_DEFERRED_FUNCTION(libzip, void, zip_discard, (zip_t *archive), (archive))
KELM_DEFERRED_FUNCTION(libzip, void, zip_error_fini, (zip_error_t *error), (error))
KELM_DEFERRED_FUNCTION(libzip, void, zip_error_init_with_code, (zip_error_t *error, int code), (error, code))
KELM_DEFERRED_FUNCTION(libzip, const char *, zip_error_strerror, (zip_error_t *error), (error))
KELM_DEFERRED_FUNCTION(libzip, int, zip_fclose, (zip_file_t *file), (file))
KELM_DEFERRED_FUNCTION(libzip, zip_int64_t, zip_file_add,
                       (zip_t *archive, const char *name, zip_source_t *source, zip_flags_t flags),
                       (archive, name, source, flags))
KELM_DEFERRED_FUNCTION(libzip, int, zip_file_set_external_attributes,
                       (zip_t *archive, zip_uint64_t index, zip_flags_t flags, zip_uint8_t system,
                        zip_uint32_t attributes),
                       (archive, index, flags, system, attributes))
KELM_DEFERRED_FUNCTION(libzip, const char *, zip_file_strerror, (zip_file_t *file), (file))
KELM_DEFERRED_FUNCTION(libzip, zip_file_t *, zip_fopen, (zip_t *archive, const char *name, zip_flags_t flags),
                       (archive, name, flags))
KELM_DEFERRED_FUNCTION(libzip, zip_file_t *, zip_fopen_index,
                       (zip_t *archive, zip_uint64_t index, zip_flags_t flags), (archive, index, flags))
KELM_DEFERRED_FUNCTION(libzip, zip_int64_t, zip_fread, (zip_file_t *file, void *buffer, zip_uint64_t length),
                       (file, buffer, length))
KELM_DEFERRED_FUNCTION(libzip, const char *, zip_get_name, (zip_t *archive, zip_uint64_t index, zip_flags_t flags),
                       (archive, index, flags))
KELM_DEFERRED_FUNCTION(libzip, zip_int64_t, zip_get_num_entries, (zip_t *archive, zip_flags_t flags),
                       (archive, flags))
KELM_DEFERRED_FUNCTION(libzip, zip_int64_t, zip_name_locate, (zip_t *archive, const char *name, zip_flags_t flags),
                       (archive, name, flags))
KELM_DEFERRED_FUNCTION(libzip, zip_t *, zip_open, (const char *path, int flags, int *error), (path, flags, error))
KELM_DEFERRED_FUNCTION(libzip, int, zip_register_progress_callback_with_state,
                       (zip_t *archive, double precision, zip_progress_callback callback,
                        void (*freeState)(void *), void *state),
                       (archive, precision, callback, freeState, state))
KELM_DEFERRED_FUNCTION(libzip, zip_source_t *, zip_source_file,
                       (zip_t *archive, const char *path, zip_uint64_t start, zip_int64_t length),
                       (archive, path, start, length))
KELM_DEFERRED_FUNCTION(libzip, void, zip_source_free, (zip_source_t *source), (source))
KELM_DEFERRED_FUNCTION(libzip, int, zip_stat, (zip_t *archive, const char *name, zip_flags_t flags, zip_stat_t *stat),
                       (archive, name, flags, stat))
KELM_DEFERRED_FUNCTION(libzip, int, zip_stat_index,
                       (zip_t *archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t *stat),
                       (archive, index, flags, stat))
KELM_DEFERRED_FUNCTION(libzip, void, zip_stat_init, (zip_stat_t *stat), (stat))
KELM_DEFERRED_FUNCTION(libzip, const char *, zip_strerror, (zip_t *archive), (archive))
// clang-format on
