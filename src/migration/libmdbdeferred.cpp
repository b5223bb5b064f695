// mdbtools' functions the Access reader calls, loaded on first use.
#include "util/deferredlibrary.h"

#include <mdbtools.h>

namespace
{
kelm::DeferredLibrary libmdb(QStringLiteral(KELM_LIBMDB_SONAME));
} // namespace

// clang-format off
KELM_DEFERRED_FUNCTION(libmdb, int, mdb_bind_column, (MdbTableDef *table, int column, void *value, int *length),
                       (table, column, value, length))
KELM_DEFERRED_FUNCTION(libmdb, void, mdb_close, (MdbHandle *mdb), (mdb))
KELM_DEFERRED_FUNCTION(libmdb, int, mdb_fetch_row, (MdbTableDef *table), (table))
KELM_DEFERRED_FUNCTION(libmdb, void, mdb_free_tabledef, (MdbTableDef *table), (table))
KELM_DEFERRED_FUNCTION(libmdb, int, mdb_is_user_table, (MdbCatalogEntry *entry), (entry))
KELM_DEFERRED_FUNCTION(libmdb, MdbHandle *, mdb_open, (const char *path, MdbFileFlags flags), (path, flags))
KELM_DEFERRED_FUNCTION(libmdb, GPtrArray *, mdb_read_catalog, (MdbHandle *mdb, int type), (mdb, type))
KELM_DEFERRED_FUNCTION(libmdb, GPtrArray *, mdb_read_columns, (MdbTableDef *table), (table))
KELM_DEFERRED_FUNCTION(libmdb, MdbTableDef *, mdb_read_table_by_name, (MdbHandle *mdb, gchar *name, int type),
                       (mdb, name, type))
KELM_DEFERRED_FUNCTION(libmdb, int, mdb_rewind_table, (MdbTableDef *table), (table))
KELM_DEFERRED_FUNCTION(libmdb, void, mdb_set_bind_size, (MdbHandle *mdb, size_t size), (mdb, size))
// clang-format on
