// kelm-screenshots OUTDIR SAMPLES: the images of the user guide. Opens the program's windows
// over a small sample database on the offscreen platform and saves each as OUTDIR/NAME.png.
// The people come from SAMPLES/cadastro-pessoal-exemplo.xls and the sheet's items from
// SAMPLES/folha-exemplo.xls, through the two import windows, so the samples are checked too.
#include "backup/ui/tfrmbackup.h"
#include "common/interaction.h"
#include "db/database.h"
#include "hr/hrdirectory.h"
#include "imports/ui/tfrmimportarcadastropessoal.h"
#include "imports/ui/tfrmimportarpessoafolhapagamento.h"
#include "sampledata.h"
#include "session/tdmprincipal.h"
#include "session/ui/tfrmlogin.h"
#include "shell/ui/tfrmprincipal.h"
#include "shell/ui/tfrmsobre.h"
#include "windowlookup.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLibraryInfo>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QQueue>
#include <QSignalSpy>
#include <QTest>
#include <QTextStream>
#include <QTranslator>
#include <cstdlib>

using namespace kelm;

namespace
{

// Answers the file dialogs from a queue and every question with "Sim"; messages go to stderr,
// so that a sample that stopped importing shows in the script's output.
class ShotInteraction : public Interaction
{
public:
    // Paths that chooseOpenFile hands out in order; each import queues its sample file just before
    // clicking "Excel".
    QQueue<QString> files;
    QStringList messages;

    void error(const QString &text) override { note(QStringLiteral("erro"), text); }
    void information(const QString &text) override { note(QStringLiteral("informação"), text); }
    void warning(const QString &text) override { note(QStringLiteral("aviso"), text); }
    void plain(const QString &text) override { note(QStringLiteral("mensagem"), text); }
    bool confirm(const QString &text) override
    {
        note(QStringLiteral("pergunta"), text);
        // Each question is answered yes, so confirmations during the imports go through without a
        // person.
        return true;
    }
    QString chooseSaveFile(FileKind, const QString &, const QString &, const QString &) override
    {
        // An empty path answers any save dialog as cancelled.
        return {};
    }
    QString chooseOpenFile(FileKind, const QString &, const QString &) override
    {
        // An empty queue answers as cancelled rather than repeating a path.
        return files.isEmpty() ? QString() : files.dequeue();
    }
    void preview(const Report &) override {}

private:
    void note(const QString &kind, const QString &text)
    {
        messages.append(text);
        // Carriage returns become spaces so each message stays on one line of output.
        QTextStream(stderr) << kind << ": " << QString(text).replace(u'\r', u' ') << Qt::endl;
    }
};

QString g_outDir;

// Shows the window, waits until it is exposed and processes pending events so layout and painting
// are done before the grab. A failed write ends the program with status 1; each written path is
// printed to stdout.
void save(QWidget *window, const QString &name)
{
    window->show();
    // An unexposed window is only reported; the grab is still tried.
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("janela não exposta: %s", qPrintable(name));
    QApplication::processEvents();
    const QString file = QDir(g_outDir).filePath(name + QStringLiteral(".png"));
    if (!window->grab().save(file)) {
        QTextStream(stderr) << "não foi possível gravar " << file << Qt::endl;
        std::exit(1);
    }
    QTextStream(stdout) << file << Qt::endl;
}

void clickType(QWidget *window, const QString &type)
{
    // A missing list or entry ends the program, so a sample type that disappeared is noticed
    // instead of pictured wrong.
    auto *types = test::fieldNamed<QListWidget>(window, NomeListaTipos);
    const auto found = types ? types->findItems(type, Qt::MatchExactly) : QList<QListWidgetItem *>();
    if (found.isEmpty()) {
        QTextStream(stderr) << "tipo de cadastro ausente: " << type << Qt::endl;
        std::exit(1);
    }
    // Scrolled into view first, since the item is only clickable inside the viewport, which is
    // where the list takes mouse clicks.
    types->scrollToItem(found.first());
    QTest::mouseClick(types->viewport(), Qt::LeftButton, {}, types->visualItemRect(found.first()).center());
}

// Validates (for the picture), then imports for real: the next windows show the result.
void importPeople(TdmPrincipal &dm, ShotInteraction &ui, const QString &samples)
{
    LocalHrDirectory hr(dm.connection());
    TfrmImportarCadastroPessoal window(dm, hr, ui);
    window.resize(1100, 680);
    window.show();
    // Queued before "Excel" because that button's open dialog takes the next path from the queue.
    ui.files.enqueue(QDir(samples).filePath(QStringLiteral("cadastro-pessoal-exemplo.xls")));
    test::click(&window, QStringLiteral("Excel"));
    clickType(&window, QStringLiteral("BOLSISTA - ISENTO DO IR"));
    test::click(&window, QStringLiteral("Validar / Importar"));
    // The picture is taken after the first pass, which only validates; checking the window's
    // checkbox makes the second pass import.
    save(&window, QStringLiteral("importar-cadastro"));
    window.findChild<QCheckBox *>()->setChecked(true);
    test::click(&window, QStringLiteral("Validar / Importar"));
}

void importSheetItems(TdmPrincipal &dm, ShotInteraction &ui, const QString &samples, int codFolha)
{
    // The items go into the sheet writeSampleData created, so codFolha must come from it.
    TfrmImportarPessoaFolhaPagamento window(dm, ui, codFolha);
    window.resize(900, 600);
    window.show();
    ui.files.enqueue(QDir(samples).filePath(QStringLiteral("folha-exemplo.xls")));
    test::click(&window, QStringLiteral("Excel"));
    test::click(&window, QStringLiteral("Validar / Importar"));
    save(&window, QStringLiteral("importar-folha"));
    window.findChild<QCheckBox *>()->setChecked(true);
    test::click(&window, QStringLiteral("Validar / Importar"));
}

// A workspace window opened by its main-window command, pictured inside the main window and
// closed again by its own "Fechar".
void saveWorkspace(TfrmPrincipal &main, const QString &command, WindowKind kind, const QString &name)
{
    // Processing events lets the workspace window open before it is looked up; if it did not, the
    // program ends with status 1.
    main.commandAction(command)->trigger();
    QApplication::processEvents();
    QMdiSubWindow *frame = main.workspaceWindow(kind);
    if (!frame) {
        QTextStream(stderr) << "a janela de \"" << command << "\" não abriu" << Qt::endl;
        std::exit(1);
    }
    // The whole main window is saved, with the workspace window inside it.
    save(&main, name);
    test::click(frame->widget(), QStringLiteral("Fechar"));
    QApplication::processEvents();
}

} // namespace

int main(int argc, char *argv[])
{
    // Offscreen is the default, yet a QT_QPA_PLATFORM already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Checked after QApplication, which takes its own options out of argc and argv, so only the
    // two folders remain to count.
    if (argc != 3) {
        QTextStream(stderr) << "uso: kelm-screenshots PASTA_DAS_IMAGENS PASTA_DOS_EXEMPLOS" << Qt::endl;
        return 2;
    }
    g_outDir = QString::fromLocal8Bit(argv[1]);
    const QString samples = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(g_outDir);

    // The same look on every machine: one style, one font family, the program's locale.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QTranslator qtTranslations;
    // Loads Qt's own Brazilian Portuguese translations when found, so standard texts match the
    // locale; without them the program goes on untranslated.
    if (qtTranslations.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslations);

    // A fixed folder, so that the path the pictures show is the same at every run.
    const QString dataFolder = QDir::temp().filePath(QStringLiteral("kelm-guia/KELM"));
    // Emptied first, so every run starts from a fresh database.
    QDir(dataFolder).removeRecursively();
    const QString databaseFile = Database::pathInDataFolder(dataFolder);
    ShotInteraction ui;
    {
        TdmPrincipal dm(Database::openOrCreate(databaseFile));
        dm.iniciarSessao(QStringLiteral("administrador"), QStringLiteral("ADMINISTRADOR"));
        // The sample rows come before the imports, since the sheet items need the sheet number.
        const int codFolha = screenshots::writeSampleData(dm.connection());
        importPeople(dm, ui, samples);
        importSheetItems(dm, ui, samples, codFolha);

        TfrmLogin login(dm, ui);
        // The user name is filled in for the picture only when the field is found.
        if (auto *user = test::fieldNamed(&login, QStringLiteral("Usuário")))
            user->setText(QStringLiteral("administrador"));
        save(&login, QStringLiteral("login"));
    }

    TfrmPrincipal main(dataFolder, &ui);
    main.attachDatabase(std::make_unique<TdmPrincipal>(Database::open(databaseFile)));
    // The first-showing prompts are answered without dialogs: the first returns an accepted log-in
    // as administrador, the second returns no value.
    main.setFirstShowingPrompts({[] {
                                     return std::optional<AcceptedLogin>({QStringLiteral("administrador"),
                                                                          QStringLiteral("ADMINISTRADOR"),
                                                                          false});
                                 },
                                 [] { return std::optional<QString>(); }});
    main.resize(1100, 680);
    // The spy is attached before show so a signal emitted while showing is not missed; the wait
    // gives up after ten seconds with status 1.
    QSignalSpy started(&main, &TfrmPrincipal::firstShowingFinished);
    main.show();
    if (!started.wait(10000)) {
        QTextStream(stderr) << "a janela principal não terminou de abrir" << Qt::endl;
        return 1;
    }
    save(&main, QStringLiteral("janela-principal"));

    saveWorkspace(main, QStringLiteral("Cadastros de Pessoal"), WindowKind::Pessoal,
                  QStringLiteral("cadastro-pessoal"));
    saveWorkspace(main, QStringLiteral("Folhas de Pagamento"), WindowKind::Folhas, QStringLiteral("folhas"));
    saveWorkspace(main, QStringLiteral("Gerenciar Usuários"), WindowKind::Usuarios,
                  QStringLiteral("usuarios"));
    saveWorkspace(main, QStringLiteral("Histórico de Operações"), WindowKind::Historico,
                  QStringLiteral("historico"));

    {
        // Built over the main window's database and parent, and destroyed at the end of its scope
        // before the next picture.
        TfrmBackup backup(main.dm(), ui, &main);
        save(&backup, QStringLiteral("backup"));
    }
    {
        TfrmSobre about(&main, dataFolder);
        save(&about, QStringLiteral("sobre"));
    }
    main.hide();
    // The data folder is removed again once every picture is saved.
    QDir(dataFolder).removeRecursively();
    return 0;
}
