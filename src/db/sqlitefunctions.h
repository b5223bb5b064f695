#pragma once

#include <QSqlDatabase>

namespace kelm
{

// Name of the collation that compares text without regard to case for every Latin-1
// letter ("josé" = "JOSÉ"). It is applied in queries, never declared on columns, so the
// file stays readable and queryable by the standard sqlite3 tool.
inline constexpr char16_t CollateCI[] = u"COLLATE KELM_CI";

// Installs the KELM_CI collation, kelm_ci(text) (the folded text, a sort key in the same
// order as the collation), and a LIKE that ignores case for accented letters too
// (SQLite's own LIKE folds only A-Z). Per connection; the file itself is not changed.
void installSqliteFunctions(const QSqlDatabase &db);

// True when the two texts are equal under KELM_CI.
bool equalsIgnoringCase(const QString &a, const QString &b);

// LIKE semantics ("%" any run, "_" one character, optional escape) without case.
bool likeIgnoringCase(const QString &pattern, const QString &text, QChar escape = QChar());

} // namespace kelm
