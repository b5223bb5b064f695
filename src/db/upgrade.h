#pragma once

#include <QSqlDatabase>
#include <QStringList>

namespace kelm
{

// Brings a database file up to the current shape in place: creates the tables and
// columns later releases introduced (probe first, create on failure), then makes sure the
// register types and the description of payment form "01" are present under their
// current names. Running it again on an up-to-date file changes nothing.
//
// Each step runs in its own transaction together with its follow-up rows, so an
// interrupted run never leaves a tax table created but empty. A failing statement raises
// DbError and the remaining steps do not run.
//
// Returns one line per change made, for logs and the command line.
QStringList upgradeDatabase(const QSqlDatabase &db);
// Gives each register type without a stored IR exemption the system's own rule; a new
// database runs it after its seed rows so that it holds what an upgraded one does.
void writeIrExemptionRules(const QSqlDatabase &db);

// Every statement of the structural steps, in order (for the names of the columns they add).
QStringList upgradeStatementTexts();

} // namespace kelm
