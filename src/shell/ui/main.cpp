#include "db/database.h"
#include "session/datafolder.h"
#include "session/tdmprincipal.h"
#include "shell/ui/kelmapplication.h"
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
    QApplication::setApplicationName(QStringLiteral("Sistema de Pagamento"));
    QApplication::setApplicationVersion(QStringLiteral(KELM_VERSION));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    // Qt's own texts ("Sim", "Não", "Cancelar") in Portuguese.
    QTranslator qtTranslations;
    if (qtTranslations.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslations);

    const QString dataFolder = kelm::resolveDataFolder(QApplication::arguments());

    // The update check runs while the main window is created, before the database opens.
    kelm::TfrmPrincipal window(dataFolder);
    if (window.updaterStarted())
        return 0;

    kelm::WidgetInteraction ui(&window);
    const QString databaseFile = kelm::Database::pathInDataFolder(dataFolder);
    // No database yet: a person chooses a new one or the previous system's, or leaves.
    if (!QFileInfo::exists(databaseFile)) {
        kelm::TfrmPrimeiroUso firstUse(dataFolder, ui);
        if (firstUse.exec() != QDialog::Accepted)
            return 0;
    }
    if (!kelm::guarded(ui, [&] {
            window.attachDatabase(std::make_unique<kelm::TdmPrincipal>(kelm::Database::open(databaseFile)));
        }))
        return 1;
    window.showMaximized();
    return QApplication::exec();
}
