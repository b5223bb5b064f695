#include "backup/restore.h"
#include "db/database.h"
#include "db/dberror.h"
#include "session/datafolder.h"
#include "session/tdmprincipal.h"
#include "session/ui/tfrmsenhabanco.h"
#include "shell/ui/kelmapplication.h"
#include "shell/ui/restoreatstart.h"
#include "shell/ui/tfrmprimeirouso.h"
#include "shell/ui/tfrmprincipal.h"
#include "widgets/guarded.h"
#include "widgets/widgetinteraction.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
    kelm::KelmApplication app(argc, argv);
    // The person's own settings (the widths of list columns, the folder of each kind of file)
    // are kept under this name.
    QApplication::setOrganizationName(QStringLiteral("KELM"));
    QApplication::setApplicationName(QStringLiteral("Sistema de Pagamento"));
    QApplication::setApplicationVersion(QStringLiteral(KELM_VERSION));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    // Qt's own texts ("Sim", "Não", "Cancelar") in Portuguese.
    QTranslator qtTranslations;
    if (qtTranslations.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslations);

    const QString dataFolder = kelm::resolveDataFolder(QApplication::arguments());
    // A restore ended by a kill leaves its work folder behind; the next start removes it.
    kelm::removeStaleRestoreFolders(QFileInfo(kelm::Database::pathInDataFolder(dataFolder)).absolutePath());

    // The update check runs while the main window is created, before the database opens.
    kelm::TfrmPrincipal window(dataFolder);
    if (window.updaterStarted())
        return 0;

    kelm::WidgetInteraction ui(&window);
    kelm::DatabaseLocation location;
    if (!kelm::guarded(
            ui, [&] { location = kelm::resolveDatabaseLocation(dataFolder, QApplication::arguments()); }))
        return 1;
    // No database file yet: a person chooses a new one or the previous system's, or leaves.
    // A database on a server is created by its administrator (README).
    if (!location.isServer() && !QFileInfo::exists(location.file)) {
        kelm::TfrmPrimeiroUso firstUse(dataFolder, ui);
        if (firstUse.exec() != QDialog::Accepted)
            return 0;
    }
    std::unique_ptr<kelm::Database> database;
    while (!database) {
        std::optional<QString> unopenable;
        bool gaveUp = false;
        if (!kelm::guarded(ui, [&] {
                try {
                    database = kelm::openAskingPassword(location, &window);
                    gaveUp = !database;
                } catch (const kelm::NotKelmDatabase &reason) {
                    unopenable = reason.message();
                }
            }))
            return 1;
        if (gaveUp)
            return 0;
        if (unopenable) {
            if (!kelm::offerRestoreAtStart(*unopenable, location, ui, &window))
                return 1;
        }
    }
    window.attachDatabase(std::make_unique<kelm::TdmPrincipal>(std::move(database)));
    window.showAsLeft();
    return QApplication::exec();
}
