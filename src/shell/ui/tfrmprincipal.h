#pragma once

#include "shell/firstshowing.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <memory>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace kelm
{

class Interaction;
class TdmPrincipal;
class TdmRH;
class TfrmFolhaPag;
class TfrmGuia;

// Kinds of workspace window; each exists at most once.
enum class WindowKind {
    Pessoal,
    Folhas,
    Pagadores,
    Setor,
    Funcoes,
    Projetos,
    Usuarios,
    Historico,
    Consolidador
};

// The main window: menus, toolbar and status bar over an MDI workspace. It dispatches the
// commands, keeps one reference per window kind, locks the main commands while a locking
// window is open, and runs the first-showing sequence (log-in, password, upgrade).
class TfrmPrincipal : public QMainWindow
{
    Q_OBJECT

public:
    // Creating the window runs the update check (before any database exists). `ui` may be
    // null: the window then speaks through message boxes of its own.
    TfrmPrincipal(const QString &dataFolder, Interaction *ui = nullptr, QWidget *parent = nullptr);
    ~TfrmPrincipal() override;

    // Shows the window where and as large as the person left it at the last normal exit
    // (kept in their own settings), maximised the first time.
    void showAsLeft();

    // True when the update check started the updater: the application must end.
    bool updaterStarted() const { return m_updaterStarted; }

    // The main data module, created after the window as at every start.
    void attachDatabase(std::unique_ptr<TdmPrincipal> dm);
    TdmPrincipal &dm() const { return *m_dm; }
    // The HR data module, created with the main one.
    TdmRH &rh() const { return *m_rh; }
    // Tests point the HR link elsewhere (for example at an unreachable server).
    void replaceHrLink(std::unique_ptr<TdmRH> rh);

    // Tests replace the log-in and password dialogs with scripted answers.
    void setFirstShowingPrompts(FirstShowingPrompts prompts) { m_prompts = std::move(prompts); }

    // Every window that locks the main commands holds a lock of its own (the toolbar only, or
    // the menus too) and gives back only that one: the commands come back when nobody holds
    // them. The plain lock and unlock serve a command the main window waits on (backup).
    void lockMainCommands(bool toolbarOnly = false);
    void setToolbarCommandEnabled(const QString &caption, bool enabled);
    void unlockMainCommands();
    void holdMainCommands(WindowKind owner, bool toolbarOnly);
    void releaseMainCommands(WindowKind owner);
    bool mainCommandsLocked() const;

    // True while a window that must be closed before a backup exists.
    bool anyWorkspaceWindowOpen() const;
    QMdiSubWindow *workspaceWindow(WindowKind kind) const;

    // The action of a menu or toolbar caption (for the tests and the command dispatch).
    QAction *commandAction(const QString &caption) const;

    // Registers a workspace window opened by a command; used by every subsystem.
    QMdiSubWindow *showWorkspaceWindow(WindowKind kind, QWidget *content, bool locks);
    // Brings an existing window of that kind to the front; false when there is none.
    bool raiseExisting(WindowKind kind);

Q_SIGNALS:
    void firstShowingFinished(bool running);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildToolBar();
    QAction *addCommand(QMenu *menu, const QString &caption, const QString &hint,
                        void (TfrmPrincipal::*slot)());
    void runFirstShowingSequence();
    // The status bar's user, access level and sector, after the log-in and after the sector
    // window closes.
    void showSession();
    FirstShowingPrompts defaultPrompts();
    bool runUpdateCheckAtCreation();

    void sair();
    void dbRh();
    void backup();
    void restaurarBackup();
    void verificarBanco();
    void gerenciarUsuarios();
    void trocarSenha();
    void historico();
    void setor();
    void sobre();
    void guiaUsuario();
    void folhas();
    // The sheet window, opened or brought to the front.
    TfrmFolhaPag *shownSheetWindow();
    void calcularRetencoesFolha();
    void fecharFolhaSelecionada();
    void pessoal();
    void pagadores();
    void dirf();
    void gfip();
    void consolidador();
    void funcoes();
    void projetos();
    void pagamentoAnualCpf();
    void rendimentosCpf();
    void rendimentosTodos();
    void folhasPorProjeto();
    void folhasPagas();

    QString m_dataFolder;
    std::unique_ptr<Interaction> m_ownInteraction;
    Interaction *m_ui;
    std::unique_ptr<TdmPrincipal> m_dm;
    std::unique_ptr<TdmRH> m_rh;
    FirstShowingPrompts m_prompts;
    bool m_updaterStarted = false;
    bool m_firstShown = false;
    bool m_ending = false;

    QMdiArea *m_mdi = nullptr;
    QToolBar *m_toolBar = nullptr;
    QList<QAction *> m_lockableToolbar;
    QList<QMenu *> m_lockableMenus;
    // Who holds the main commands locked: owner (a WindowKind, or WaitingCommand) → toolbar only.
    static constexpr int WaitingCommand = -1;
    QHash<int, bool> m_commandLocks;
    void holdMainCommands(int owner, bool toolbarOnly);
    void releaseMainCommands(int owner);
    void applyCommandLocks();
    QHash<int, QPointer<QMdiSubWindow>> m_windows;
    QPointer<QWidget> m_itemPage; // the sheet's item page while it is shown
    QPointer<TfrmGuia> m_guia;    // the guide's window while it is open
    void lockingWindowClosed(WindowKind kind);
};

} // namespace kelm
