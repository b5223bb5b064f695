#pragma once

#include <QString>

namespace kelm
{

// What a save or open dialog asks for. The desktop starts each kind's dialog in the folder
// last used for that kind, so the DIRF files and the backups do not pull each other's folder.
enum class FileKind {
    Dirf,
    Gfip,
    Consolidador,
    Relatorio,       // a report saved as PDF or exported to a spreadsheet
    PlanilhaImporta, // a spreadsheet read by an import
    Backup,          // a backup archive to restore
    MigracaoAccess,  // the previous system's Access database
};

// The settings key of a kind; stable, since it names what the person's settings hold.
QString fileKindKey(FileKind kind);

} // namespace kelm
