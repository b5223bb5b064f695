#include "shell/ui/restoreatstart.h"

#include "backup/restore.h"
#include "common/interaction.h"
#include "common/kelmerror.h"
#include "db/database.h"
#include "session/accesspolicy.h"
#include "session/tdmprincipal.h"
#include "session/ui/tfrmlogin.h"

#include <QTemporaryDir>

namespace kelm
{

bool offerRestoreAtStart(const QString &reason, const DatabaseLocation &location, Interaction &ui,
                         QWidget *parent)
{
    if (!ui.confirm(reason +
                    QStringLiteral("\n\nDeseja restaurar uma cópia de segurança do banco de dados?")))
        return false;
    const QString archive = ui.chooseOpenFile(FileKind::Backup, kRestoreCaption, kRestoreFilter);
    if (archive.isEmpty())
        return false;
    QString user = location.user;
    try {
        QTemporaryDir work;
        std::unique_ptr<Database> archived = openArchivedDatabase(archive, work.path());
        if (archived) {
            TdmPrincipal fromBackup(std::move(archived));
            TfrmLogin login(fromBackup, ui, parent);
            if (login.exec() != QDialog::Accepted)
                return false;
            if (!checkAccess(login.accessLevel(), GuardedOperation::RestaurarBackup, ui))
                return false;
            user = login.user();
        }
    } catch (const KelmError &error) {
        ui.error(error.message());
        return false;
    }
    return restoreInPlaceOfUnopenable(location, archive, user, ui);
}

} // namespace kelm
