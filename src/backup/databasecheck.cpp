#include "backup/databasecheck.h"

#include "backup/foreignschema.h"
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

QString foreignObjectsMessage(const QSqlDatabase &db)
{
    const QStringList found = foreignSchemaObjects(db);
    if (found.isEmpty())
        return {};
    constexpr qsizetype shown = 20;
    QString list = found.mid(0, shown).join(QStringLiteral("; "));
    if (found.size() > shown)
        list += QStringLiteral("; e mais %1").arg(found.size() - shown);
    return QStringLiteral("O banco de dados tem objetos que o KELM não criou: %1. Eles podem alterar ou "
                          "apagar dados sem passar pelo KELM. Restaure uma cópia de segurança (a restauração "
                          "traz só os dados) ou peça ao responsável pelo banco que os remova.")
        .arg(list);
}

bool checkDatabase(Database &db, Interaction &ui)
{
    try {
        const QString foreign = foreignObjectsMessage(db.connection());
        if (!foreign.isEmpty()) {
            ui.warning(foreign);
            return false;
        }
    } catch (const DbError &error) {
        ui.error(error.message());
        return false;
    }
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
