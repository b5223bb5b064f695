// Every window on a small screen: with the main window at 1024×640, each workspace window,
// page by page, keeps every button inside the workspace (none under the status bar), and
// each dialog needs no more room than that. The main window comes back where it was left.
#include "db/database.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "scriptedinteraction.h"
#include "session/tdmprincipal.h"
#include "shell/ui/tfrmprincipal.h"
#include "util/passwordcipher.h"
#include "windowlookup.h"

#include <QAbstractButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

using namespace kelm;

namespace
{

constexpr QSize Tela(1024, 640);

// Runs `body` on the next modal window once it is on screen (polling, as exec() blocks).
void whenNextModal(std::function<void(QWidget *)> body, int tries = 300)
{
    QTimer::singleShot(10, [body = std::move(body), tries]() mutable {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal || tries == 0)
            body(modal);
        else
            whenNextModal(std::move(body), tries - 1);
    });
}

QString caption(const QAbstractButton *button)
{
    return button->text().isEmpty() ? button->accessibleName() : button->text().remove(u'&');
}

} // namespace

class TestWindowSizes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void workspaceWindowsKeepTheirButtonsInSight_data();
    void workspaceWindowsKeepTheirButtonsInSight();
    void dialogsFitTheScreen_data();
    void dialogsFitTheScreen();
    void mainWindowComesBackWhereItWasLeft();

private:
    void createDatabase();
    // Opens the main window on the fixture database, shown by `show`, and logs in.
    void start(const std::function<void(TfrmPrincipal &)> &show = [](TfrmPrincipal &window) {
        window.resize(Tela);
        window.show();
    });
    // The buttons of `window` that a person cannot reach: outside the workspace's viewport.
    QStringList buttonsOutOfSight(const QWidget *window) const;

    QTemporaryDir m_settings;
    std::unique_ptr<test::TempDataFolder> m_folder;
    test::ScriptedInteraction m_ui;
    std::unique_ptr<TfrmPrincipal> m_window;
};

void TestWindowSizes::initTestCase()
{
    QVERIFY(m_settings.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("KELM"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_windowsizes"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
}

void TestWindowSizes::init()
{
    QSettings().clear();
    m_folder = std::make_unique<test::TempDataFolder>();
    m_ui.clear();
    createDatabase();
}

void TestWindowSizes::cleanup()
{
    m_window.reset();
    m_folder.reset();
}

void TestWindowSizes::createDatabase()
{
    {
        auto dm = m_folder->createDatabase();
        SqlQuery(dm->connection(),
                 QStringLiteral("INSERT INTO tbl_usuario VALUES ('maria', 'MARIA', 'ADMINISTRADOR', 0, :s)"))
            .bind(QStringLiteral("s"), encipherPassword(QStringLiteral("segredo")))
            .exec();
        SqlQuery(dm->connection(),
                 QStringLiteral(
                     "INSERT INTO tbl_folha (nome_folha, dtcria_folha, dtprevpag_folha, dtliquid_folha, "
                     "cod_pagador, fechada_folha, processo_folha, dtini_folha, dtfim_folha, "
                     "periodo_folha) VALUES ('BOLSAS', '2024-05-01 10:00:00', '2024-05-02 10:00:00', "
                     "'2024-05-02 09:00:00', 1, 0, '00000000000777', '2024-05-01 00:00:00', "
                     "'2024-05-31 00:00:00', 'Maio')"))
            .exec();
    }
}

void TestWindowSizes::start(const std::function<void(TfrmPrincipal &)> &show)
{
    m_window = std::make_unique<TfrmPrincipal>(m_folder->path(), &m_ui);
    m_window->attachDatabase(std::make_unique<TdmPrincipal>(Database::open(m_folder->location())));
    m_window->setFirstShowingPrompts(
        {[] {
             return std::optional<AcceptedLogin>(
                 {QStringLiteral("maria"), QStringLiteral("ADMINISTRADOR"), false});
         },
         [] { return std::optional<QString>(); }});
    QSignalSpy finished(m_window.get(), &TfrmPrincipal::firstShowingFinished);
    show(*m_window);
    QVERIFY(finished.wait());
}

QStringList TestWindowSizes::buttonsOutOfSight(const QWidget *window) const
{
    const QWidget *viewport = m_window->findChild<QMdiArea *>()->viewport();
    const QRect inSight(viewport->mapTo(m_window.get(), QPoint(0, 0)), viewport->size());
    QStringList hidden;
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (!button->isVisible() || qobject_cast<const QMdiSubWindow *>(button->parentWidget()))
            continue;
        const QRect where(button->mapTo(m_window.get(), QPoint(0, 0)), button->size());
        if (!inSight.contains(where))
            hidden.append(caption(button));
    }
    return hidden;
}

void TestWindowSizes::workspaceWindowsKeepTheirButtonsInSight_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("pages"); // the buttons that lead from page to page
    QTest::newRow("personnel") << QStringLiteral("Cadastros de Pessoal")
                               << QStringList{QStringLiteral("Adicionar")};
    QTest::newRow("sheets, items") << QStringLiteral("Folhas de Pagamento")
                                   << QStringList{QStringLiteral("Editar"), QStringLiteral("Modo Edição")};
    QTest::newRow("sheets, item search")
        << QStringLiteral("Folhas de Pagamento")
        << QStringList{QStringLiteral("Editar"), QStringLiteral("Comprovante")};
    QTest::newRow("functions") << QStringLiteral("Funções") << QStringList();
    QTest::newRow("projects") << QStringLiteral("Projetos") << QStringList();
    QTest::newRow("payers") << QStringLiteral("PAGADORES") << QStringList();
    QTest::newRow("sector") << QStringLiteral("Setor") << QStringList();
    QTest::newRow("users") << QStringLiteral("Gerenciar Usuários") << QStringList();
    QTest::newRow("history") << QStringLiteral("Histórico de Operações") << QStringList();
    QTest::newRow("consolidator") << QStringLiteral("GERAR ARQUIVO PARA O CONSOLIDADOR") << QStringList();
}

void TestWindowSizes::workspaceWindowsKeepTheirButtonsInSight()
{
    QFETCH(QString, command);
    QFETCH(QStringList, pages);
    start();
    QCOMPARE(m_window->size(), Tela);
    m_window->commandAction(command)->trigger();
    QMdiSubWindow *frame = m_window->findChild<QMdiArea *>()->activeSubWindow();
    QVERIFY2(frame, qPrintable(m_ui.texts().join(u'|')));
    QWidget *window = frame->widget();
    QString page = command;
    for (;;) {
        QCoreApplication::processEvents();
        const QStringList hidden = buttonsOutOfSight(window);
        QVERIFY2(hidden.isEmpty(),
                 qPrintable(page + QStringLiteral(": ") + hidden.join(QStringLiteral(", "))));
        if (pages.isEmpty())
            break;
        page = pages.takeFirst();
        QAbstractButton *next = test::buttonNamed(window, page);
        QVERIFY2(next && next->isEnabled(), qPrintable(page));
        next->click();
    }
    QVERIFY2(m_ui.messages.isEmpty(), qPrintable(m_ui.texts().join(u'|')));
}

void TestWindowSizes::dialogsFitTheScreen_data()
{
    QTest::addColumn<QString>("command");
    for (const char *command : {"DIRF", "GFIP", "DB-RH", "Pagamento anual por CPF", "Por CPF", "Todos",
                                "Folhas pagas por Projeto", "Folhas pagas", "BACKUP", "Trocar Senha",
                                "Tabelas de INSS e IR", "Sobre o KELM", "Registrar pagamento / Fechar folha"})
        QTest::newRow(command) << QString::fromUtf8(command);
}

void TestWindowSizes::dialogsFitTheScreen()
{
    QFETCH(QString, command);
    start();
    QString title;
    QSize needs;
    QSize size;
    whenNextModal([&](QWidget *dialog) {
        if (!dialog)
            return;
        title = dialog->windowTitle();
        needs = dialog->minimumSizeHint().expandedTo(dialog->minimumSize());
        size = dialog->size();
        dialog->close();
    });
    QAction *action = m_window->commandAction(command);
    QVERIFY(action);
    action->trigger();
    QTRY_VERIFY2(!title.isEmpty(), qPrintable(m_ui.texts().join(u'|')));
    const auto fits = [](QSize s) { return s.width() <= Tela.width() && s.height() <= Tela.height(); };
    QVERIFY2(fits(needs),
             qPrintable(QStringLiteral("%1 needs %2×%3").arg(title).arg(needs.width()).arg(needs.height())));
    QVERIFY2(fits(size),
             qPrintable(QStringLiteral("%1 opens at %2×%3").arg(title).arg(size.width()).arg(size.height())));
}

// Where the person left it at a normal exit, not maximised again at every start.
void TestWindowSizes::mainWindowComesBackWhereItWasLeft()
{
    start();
    const QRect left(QPoint(40, 30), QSize(900, 600));
    m_window->setGeometry(left);
    QCoreApplication::processEvents();
    const QRect shown = m_window->geometry();
    QVERIFY(m_window->close());

    start([](TfrmPrincipal &window) { window.showAsLeft(); });
    QCOMPARE(m_window->geometry(), shown);
    QVERIFY(!m_window->isMaximized());
}

QTEST_MAIN(TestWindowSizes)
#include "tst_windowsizes.moc"
