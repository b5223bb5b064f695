#include "db/libpq.h"

#include "db/dberror.h"

#include <dlfcn.h>
#include <optional>

namespace kelm
{

namespace
{

template <typename Function> bool resolve(void *library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

std::optional<LibPq> load()
{
    // Only the copy already loaded by the driver: another one could not drive its connections.
    void *library = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return std::nullopt;
    LibPq pq{};
    const bool all =
        resolve(library, "PQsendQueryParams", pq.sendQueryParams) &&
        resolve(library, "PQsetSingleRowMode", pq.setSingleRowMode) &&
        resolve(library, "PQgetResult", pq.getResult) &&
        resolve(library, "PQresultStatus", pq.resultStatus) &&
        resolve(library, "PQresultErrorField", pq.resultErrorField) &&
        resolve(library, "PQresultErrorMessage", pq.resultErrorMessage) &&
        resolve(library, "PQclear", pq.clear) && resolve(library, "PQntuples", pq.ntuples) &&
        resolve(library, "PQnfields", pq.nfields) && resolve(library, "PQftype", pq.ftype) &&
        resolve(library, "PQgetvalue", pq.getvalue) && resolve(library, "PQgetlength", pq.getlength) &&
        resolve(library, "PQgetisnull", pq.getisnull) &&
        resolve(library, "PQerrorMessage", pq.errorMessage) && resolve(library, "PQstatus", pq.status);
    // Never closed: the pointers are kept for the life of the process.
    if (!all)
        return std::nullopt;
    return pq;
}

} // namespace

const LibPq &libpq()
{
    static const std::optional<LibPq> loaded = load();
    if (!loaded)
        throw DbError(QStringLiteral("Erro no banco de dados: a biblioteca do PostgreSQL (libpq) usada pelo "
                                     "suporte a PostgreSQL não foi encontrada."));
    return *loaded;
}

} // namespace kelm
