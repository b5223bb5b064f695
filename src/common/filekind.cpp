#include "common/filekind.h"

namespace kelm
{

QString fileKindKey(FileKind kind)
{
    switch (kind) {
    case FileKind::Dirf:
        return QStringLiteral("dirf");
    case FileKind::Gfip:
        return QStringLiteral("gfip");
    case FileKind::Consolidador:
        return QStringLiteral("consolidador");
    case FileKind::Relatorio:
        return QStringLiteral("relatorio");
    case FileKind::PlanilhaImporta:
        return QStringLiteral("planilha-importada");
    case FileKind::Backup:
        return QStringLiteral("backup");
    case FileKind::MigracaoAccess:
        return QStringLiteral("migracao-access");
    }
    return QStringLiteral("outros");
}

} // namespace kelm
