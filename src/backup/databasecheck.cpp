#include "backup/databasecheck.h"

#include "common/interaction.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/integrity.h"

#include <QDir>

namespace kelm
{

QString databaseSoundMessage(const QString &databaseFile)
{
    return QStringLiteral("O banco de dados \"%1\" foi lido por inteiro e está íntegro.")
        .arg(QDir::toNativeSeparators(databaseFile));
}

bool checkDatabase(Database &db, Interaction &ui)
{
    // As kelm-cli check-database says: the check reads the SQLite file page by page.
    if (db.isServer()) {
        ui.information(QStringLiteral("A verificação lê o arquivo SQLite; o banco %1 fica num servidor "
                                      "PostgreSQL, que cuida da própria integridade.")
                           .arg(db.location().description()));
        return false;
    }
    // No known length: the progress display only says that the work goes on.
    ui.progressBegin(kDatabaseCheckProgressText, 0);
    try {
        verifyDatabaseIntegrity(db.connection(), db.fileName(), [&ui] { ui.progressStep(0); });
    } catch (const DbError &error) {
        ui.progressEnd();
        ui.error(error.message());
        return false;
    }
    ui.progressEnd();
    ui.information(databaseSoundMessage(db.fileName()));
    return true;
}

} // namespace kelm
