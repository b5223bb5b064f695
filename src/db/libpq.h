#pragma once

#include <libpq-fe.h>

namespace kelm
{

// The libpq functions the direct reads need, taken from the copy of libpq that Qt's
// PostgreSQL driver loaded: a connection must be driven by the library that made it, and
// linking libpq here would load Kerberos, LDAP and TLS libraries at every start of a
// workstation that only uses its SQLite file.
struct LibPq {
    decltype(&PQsendQueryParams) sendQueryParams;
    decltype(&PQsetSingleRowMode) setSingleRowMode;
    decltype(&PQgetResult) getResult;
    decltype(&PQresultStatus) resultStatus;
    decltype(&PQresultErrorField) resultErrorField;
    decltype(&PQresultErrorMessage) resultErrorMessage;
    decltype(&PQclear) clear;
    decltype(&PQntuples) ntuples;
    decltype(&PQnfields) nfields;
    decltype(&PQftype) ftype;
    decltype(&PQgetvalue) getvalue;
    decltype(&PQgetlength) getlength;
    decltype(&PQgetisnull) getisnull;
    decltype(&PQerrorMessage) errorMessage;
    decltype(&PQstatus) status;
};

// Raises DbError when the driver's libpq is not loaded in this process.
const LibPq &libpq();

} // namespace kelm
