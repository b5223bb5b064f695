#include "shell/ui/tfrmprincipal.h"

#include "calculo/ui/tfrmisencaoir.h"
#include "calculo/ui/tfrmtabelasimposto.h"
#include "db/dberror.h"
#include "hr/tdmrh.h"
#include "payroll/ui/tfrmfolhapag.h"
#include "payroll/ui/tfrmitensfolha.h"
#include "session/installsettings.h"
#include "session/sectorsettings.h"
#include "session/tdmprincipal.h"
#include "shell/ui/tfrmsobre.h"
#include "widgets/elidinglabel.h"
#include "widgets/guarded.h"
#include "widgets/lastfolders.h"
#include "widgets/menumnemonics.h"
#include "widgets/themeicon.h"
#include "widgets/widgetinteraction.h"
#include "widgets/windowkeys.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace kelm
{

namespace
{

const QString refusedExit = QStringLiteral("Feche todos os formulários antes de sair do sistema.");
// The person's own settings: where the main window was left.
const QString geometryKey = QStringLiteral("janelas/principal");

// The guide's page that explains each workspace window, which F1 opens.
QString guidePageOf(WindowKind kind)
{
    switch (kind) {
    case WindowKind::Pessoal:
    case WindowKind::Pagadores:
    case WindowKind::Funcoes:
    case WindowKind::Projetos:
        return QStringLiteral("cadastros");
    case WindowKind::Folhas:
        return QStringLiteral("folhas");
    case WindowKind::Setor:
        return QStringLiteral("primeiro-acesso");
    case WindowKind::Usuarios:
    case WindowKind::Historico:
        return QStringLiteral("usuarios");
    case WindowKind::Consolidador:
        return QStringLiteral("arquivos");
    }
    return {};
}

// Windows that must be closed before the application may end.
constexpr WindowKind exitBlockers[] = {WindowKind::Pessoal, WindowKind::Folhas, WindowKind::Pagadores,
                                       WindowKind::Projetos, WindowKind::Funcoes};

} // namespace

TfrmPrincipal::TfrmPrincipal(const QString &dataFolder, Interaction *ui, QWidget *parent)
    : QMainWindow(parent)
    , m_dataFolder(dataFolder)
    , m_ui(ui)
{
    if (!m_ui) {
        m_ownInteraction = std::make_unique<WidgetInteraction>(this);
        m_ui = m_ownInteraction.get();
    }
    setWindowTitle(QStringLiteral("KELM - Sistema de Pagamento"));
    m_mdi = new QMdiArea(this);
    setCentralWidget(m_mdi);
    buildMenus();
    buildToolBar();
    statusBar()->setSizeGripEnabled(false);
    // Who is working, at which level and for which sector, then where the data are.
    auto *sessao = new QLabel(statusBar());
    sessao->setObjectName(QStringLiteral("sessao"));
    statusBar()->addPermanentWidget(sessao);
    // The paths give up their width first, shortened in the middle, so that the session
    // stays whole on a narrow screen; each shows its whole path in its tooltip.
    auto *pastaDados = new ElidingLabel(statusBar());
    pastaDados->setText(sobre::linhaPastaDados(m_dataFolder));
    pastaDados->setObjectName(QStringLiteral("pastaDados"));
    statusBar()->addPermanentWidget(pastaDados);
    auto *banco = new ElidingLabel(statusBar());
    banco->setObjectName(QStringLiteral("bancoDados"));
    statusBar()->addPermanentWidget(banco);
    // Created disabled: a log-in enables it.
    setEnabled(false);
    m_updaterStarted = runUpdateCheckAtCreation();
}

TfrmPrincipal::~TfrmPrincipal()
{
    setGuideOpener({});
    // Workspace windows hold queries on the connection: they go before the data modules,
    // and without unlocking a window that is being destroyed.
    for (QMdiSubWindow *frame : m_mdi->subWindowList()) {
        disconnect(frame, nullptr, this, nullptr);
        delete frame;
    }
}

void TfrmPrincipal::attachDatabase(std::unique_ptr<TdmPrincipal> dm)
{
    m_dm = std::move(dm);
    // Which database is open: the file, or the server and the database's name.
    const DatabaseLocation &location = m_dm->database().location();
    if (auto *banco = statusBar()->findChild<ElidingLabel *>(QStringLiteral("bancoDados")))
        banco->setText(location.isServer()
                           ? QStringLiteral("Banco de dados: %1").arg(location.description())
                           : QStringLiteral("Banco de dados: arquivo %1").arg(location.description()));
    m_rh = std::make_unique<TdmRH>(InstallSettings::read(m_dataFolder).rh, m_dm->database());
    // A restore looks first where the backups are written: beside the database file, or in
    // the data folder's "database" for a server.
    LastFolders::setFirstFolder(FileKind::Backup,
                                location.isServer() ? QDir(m_dataFolder).filePath(QStringLiteral("database"))
                                                    : QFileInfo(location.file).absolutePath());
}

void TfrmPrincipal::showSession()
{
    auto *sessao = statusBar()->findChild<QLabel *>(QStringLiteral("sessao"));
    if (!sessao || !m_dm || !m_dm->loggedIn())
        return;
    QString setor;
    try {
        setor = SectorSettings(m_dm->connection()).read().nome.trimmed();
    } catch (const DbError &) {
        // The status bar is no place for a database error; the sector stays unnamed.
    }
    sessao->setText(QStringLiteral("Usuário: %1  |  Nível: %2  |  Setor: %3")
                        .arg(m_dm->usuarioAtual(), m_dm->nivelAcessoAtual(),
                             setor.isEmpty() ? QStringLiteral("(não informado)") : setor));
}

void TfrmPrincipal::replaceHrLink(std::unique_ptr<TdmRH> rh)
{
    m_rh = std::move(rh);
}

QAction *TfrmPrincipal::addCommand(QMenu *menu, const QString &caption, const QString &hint,
                                   void (TfrmPrincipal::*slot)())
{
    QAction *action = menu->addAction(withMnemonic(menu->actions(), caption));
    action->setObjectName(caption);
    if (!hint.isEmpty()) {
        action->setStatusTip(hint);
        action->setToolTip(hint);
    }
    connect(action, &QAction::triggered, this, slot);
    return action;
}

void TfrmPrincipal::buildMenus()
{
    QMenu *arquivo = menuBar()->addMenu(QStringLiteral("&Arquivo"));
    addCommand(arquivo, QStringLiteral("Cadastros de Pessoal"),
               QStringLiteral("Abre o formulário Cadastro de Pessoal."), &TfrmPrincipal::pessoal);
    addCommand(arquivo, QStringLiteral("Folhas de Pagamento"),
               QStringLiteral("Abre o formulário Folha de Pagamento."), &TfrmPrincipal::folhas);
    // The month's end, for the sheet the sheet window shows (opened first when it is not).
    addCommand(
        arquivo, QString(LegendaCalcular).remove(u'&'),
        QStringLiteral("Calcula o INSS, o IR e o líquido da folha selecionada em Folhas de Pagamento."),
        &TfrmPrincipal::calcularRetencoesFolha)
        ->setShortcut(TeclasCalcular);
    addCommand(arquivo, QString(LegendaFecharFolha).remove(u'&'),
               QStringLiteral("Registra as datas de pagamento e liquidação da folha selecionada em Folhas de "
                              "Pagamento e a fecha."),
               &TfrmPrincipal::fecharFolhaSelecionada)
        ->setShortcut(TeclasFecharFolha);
    addCommand(arquivo, QStringLiteral("Funções"), QStringLiteral("Abre o formulário de Funções."),
               &TfrmPrincipal::funcoes);
    addCommand(arquivo, QStringLiteral("Projetos"), QStringLiteral("Abre o formulário de Projetos."),
               &TfrmPrincipal::projetos);
    arquivo->addSeparator();
    addCommand(arquivo, QStringLiteral("PAGADORES"),
               QStringLiteral("Abre o formulário Cadastro de Pagadores"), &TfrmPrincipal::pagadores);
    arquivo->addSeparator();
    addCommand(arquivo, QStringLiteral("DIRF"),
               QStringLiteral("Permite a geração da Declaração de Imposto Retido na Fonte - DIRF."),
               &TfrmPrincipal::dirf);
    addCommand(arquivo, QStringLiteral("GFIP"),
               QStringLiteral("Permite a geração da Guia de Informações à Previdência Social."),
               &TfrmPrincipal::gfip);
    addCommand(arquivo, QStringLiteral("DB-RH"),
               QStringLiteral("Ativar/Desativar validação no banco de dados do RH"), &TfrmPrincipal::dbRh);
    arquivo->addSeparator();
    addCommand(arquivo, QStringLiteral("Sair"), QStringLiteral("Fecha o sistema."), &TfrmPrincipal::sair);

    QMenu *relatorio = menuBar()->addMenu(QStringLiteral("&Relatório"));
    addCommand(relatorio, QStringLiteral("Pagamento anual por CPF"),
               QStringLiteral("Emite relatório de pagamento anual para um CPF."),
               &TfrmPrincipal::pagamentoAnualCpf);
    relatorio->addSeparator();
    QMenu *ir =
        relatorio->addMenu(withMnemonic(relatorio->actions(), QStringLiteral("IR - Imposto de Renda")));
    ir->menuAction()->setObjectName(QStringLiteral("IR - Imposto de Renda"));
    addCommand(ir, QStringLiteral("Por CPF"),
               QStringLiteral("Emite comprovante/demonstrativo de pagamento anual para um CPF."),
               &TfrmPrincipal::rendimentosCpf);
    addCommand(ir, QStringLiteral("Todos"), QString(), &TfrmPrincipal::rendimentosTodos);
    relatorio->addSeparator();
    addCommand(
        relatorio, QStringLiteral("Folhas pagas por Projeto"),
        QStringLiteral("Emite um relatório totalizador de todas as folhas de um dado projeto em um ano."),
        &TfrmPrincipal::folhasPorProjeto);
    addCommand(relatorio, QStringLiteral("Folhas pagas"),
               QStringLiteral("Emite um relatório totalizador de todas as folhas para um ano."),
               &TfrmPrincipal::folhasPagas);

    QMenu *ferramentas = menuBar()->addMenu(QStringLiteral("&Ferramentas"));
    addCommand(ferramentas, QStringLiteral("BACKUP"), QString(), &TfrmPrincipal::backup);
    addCommand(ferramentas, QStringLiteral("Restaurar cópia de segurança"),
               QStringLiteral("Põe uma cópia de segurança no lugar do banco de dados, que é guardado ao lado "
                              "dela. Acesso Administrativo."),
               &TfrmPrincipal::restaurarBackup);
    addCommand(ferramentas, QStringLiteral("Verificar banco de dados"),
               QStringLiteral("Lê todas as páginas do banco de dados e diz se ele está íntegro."),
               &TfrmPrincipal::verificarBanco);
    QMenu *usuario = ferramentas->addMenu(withMnemonic(ferramentas->actions(), QStringLiteral("Usuário")));
    usuario->menuAction()->setObjectName(QStringLiteral("Usuário"));
    addCommand(
        usuario, QStringLiteral("Gerenciar Usuários"),
        QStringLiteral("Permite o gerenciamento de usuários para este sistema. Acesso Administrativo."),
        &TfrmPrincipal::gerenciarUsuarios);
    addCommand(usuario, QStringLiteral("Trocar Senha"),
               QStringLiteral("Permite a troca da senha do usuário atual."), &TfrmPrincipal::trocarSenha);
    addCommand(ferramentas, QStringLiteral("Histórico de Operações"),
               QStringLiteral("Permite a consulta ao Histórico de Operações do sistema."),
               &TfrmPrincipal::historico);
    addCommand(ferramentas, QStringLiteral("Setor"),
               QStringLiteral("Informações sobre o Setor Utilizador deste Sistema."), &TfrmPrincipal::setor);
    ferramentas
        ->addAction(withMnemonic(ferramentas->actions(), QStringLiteral("Tabelas de INSS e IR")), this,
                    [this] { abrirTabelasImposto(*m_dm, *m_ui, this); })
        ->setObjectName(QStringLiteral("Tabelas de INSS e IR"));
    ferramentas
        ->addAction(
            withMnemonic(ferramentas->actions(), QStringLiteral("Isenção de IR por tipo de cadastro")), this,
            [this] { abrirIsencaoIr(*m_dm, *m_ui, this); })
        ->setObjectName(QStringLiteral("Isenção de IR por tipo de cadastro"));
    ferramentas->addSeparator();
    addCommand(ferramentas, QStringLiteral("GERAR ARQUIVO PARA O CONSOLIDADOR"), QString(),
               &TfrmPrincipal::consolidador);

    // "Ajuda": the user guide and the about box. F1 reaches the guide from anywhere in the
    // window, also while a register window has locked the menus.
    QMenu *ajuda = menuBar()->addMenu(QStringLiteral("A&juda"));
    ajuda->menuAction()->setObjectName(QStringLiteral("Ajuda"));
    QAction *guia =
        addCommand(ajuda, QStringLiteral("Guia do usuário"),
                   QStringLiteral("Abre o guia do usuário do KELM."), &TfrmPrincipal::guiaUsuario);
    guia->setShortcut(QKeySequence(Qt::Key_F1));
    setGuideOpener([this] { guiaUsuario(); });
    addAction(guia);
    addCommand(ajuda, QStringLiteral("Sobre o KELM"),
               QStringLiteral("Mostra a versão do sistema e a pasta de dados."), &TfrmPrincipal::sobre);

    // Icons of the desktop's theme by their freedesktop names, KELM's own where it has none.
    const std::pair<QString, QString> icons[] = {
        {QStringLiteral("Cadastros de Pessoal"), QStringLiteral("system-users")},
        {QStringLiteral("Folhas de Pagamento"), QStringLiteral("x-office-spreadsheet")},
        {QString(LegendaCalcular).remove(u'&'), QStringLiteral("accessories-calculator")},
        {QString(LegendaFecharFolha).remove(u'&'), QStringLiteral("document-save")},
        {QStringLiteral("Funções"), QStringLiteral("view-list-details")},
        {QStringLiteral("Projetos"), QStringLiteral("folder")},
        {QStringLiteral("PAGADORES"), QStringLiteral("x-office-address-book")},
        {QStringLiteral("DIRF"), QStringLiteral("text-x-generic")},
        {QStringLiteral("GFIP"), QStringLiteral("text-x-generic")},
        {QStringLiteral("DB-RH"), QStringLiteral("network-server")},
        {QStringLiteral("Sair"), QStringLiteral("application-exit")},
        {QStringLiteral("Pagamento anual por CPF"), QStringLiteral("document-print-preview")},
        {QStringLiteral("IR - Imposto de Renda"), QStringLiteral("document-print-preview")},
        {QStringLiteral("Por CPF"), QStringLiteral("document-print-preview")},
        {QStringLiteral("Todos"), QStringLiteral("document-print-preview")},
        {QStringLiteral("Folhas pagas por Projeto"), QStringLiteral("document-print-preview")},
        {QStringLiteral("Folhas pagas"), QStringLiteral("document-print-preview")},
        {QStringLiteral("BACKUP"), QStringLiteral("document-save")},
        {QStringLiteral("Restaurar cópia de segurança"), QStringLiteral("document-revert")},
        {QStringLiteral("Verificar banco de dados"), QStringLiteral("drive-harddisk")},
        {QStringLiteral("Usuário"), QStringLiteral("system-users")},
        {QStringLiteral("Gerenciar Usuários"), QStringLiteral("system-users")},
        {QStringLiteral("Trocar Senha"), QStringLiteral("dialog-password")},
        {QStringLiteral("Histórico de Operações"), QStringLiteral("document-open-recent")},
        {QStringLiteral("Setor"), QStringLiteral("preferences-system")},
        {QStringLiteral("Tabelas de INSS e IR"), QStringLiteral("accessories-calculator")},
        {QStringLiteral("Isenção de IR por tipo de cadastro"), QStringLiteral("accessories-calculator")},
        {QStringLiteral("GERAR ARQUIVO PARA O CONSOLIDADOR"), QStringLiteral("text-x-generic")},
        {QStringLiteral("Guia do usuário"), QStringLiteral("help-contents")},
        {QStringLiteral("Sobre o KELM"), QStringLiteral("help-about")},
    };
    for (const auto &[caption, icon] : icons)
        commandAction(caption)->setIcon(themeIcon(icon));

    m_lockableMenus = {arquivo, relatorio, ferramentas};
}

void TfrmPrincipal::buildToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("Principal"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QFont bold(QStringLiteral("Verdana"));
    bold.setBold(true);
    // Each button shows its menu command's icon.
    const struct {
        QString caption;
        QString hint;
        QString menuCommand;
    } buttons[] = {
        {QStringLiteral("Pessoal"), QStringLiteral("Cadastro de Pessoal"),
         QStringLiteral("Cadastros de Pessoal")},
        {QStringLiteral("Folhas"), QStringLiteral("Folhas de Pagamento"),
         QStringLiteral("Folhas de Pagamento")},
        {QStringLiteral("Funções"), QStringLiteral("Funções de Prestação de Serviço"),
         QStringLiteral("Funções")},
        {QStringLiteral("Projetos"), QStringLiteral("Projetos"), QStringLiteral("Projetos")},
        {QStringLiteral("Sair"), QString(), QStringLiteral("Sair")},
    };
    for (const auto &button : buttons) {
        QAction *menuCommand = commandAction(button.menuCommand);
        QAction *action = m_toolBar->addAction(menuCommand->icon(), button.caption);
        action->setObjectName(QStringLiteral("toolbar:") + button.caption);
        action->setFont(bold);
        if (!button.hint.isEmpty()) {
            action->setToolTip(button.hint);
            action->setStatusTip(button.hint);
        }
        connect(action, &QAction::triggered, menuCommand, &QAction::trigger);
        m_lockableToolbar.append(action);
    }
}

QAction *TfrmPrincipal::commandAction(const QString &caption) const
{
    return findChild<QAction *>(caption);
}

void TfrmPrincipal::lockMainCommands(bool toolbarOnly)
{
    holdMainCommands(WaitingCommand, toolbarOnly);
}

void TfrmPrincipal::unlockMainCommands()
{
    releaseMainCommands(WaitingCommand);
}

void TfrmPrincipal::holdMainCommands(WindowKind owner, bool toolbarOnly)
{
    holdMainCommands(int(owner), toolbarOnly);
}

void TfrmPrincipal::releaseMainCommands(WindowKind owner)
{
    releaseMainCommands(int(owner));
}

void TfrmPrincipal::holdMainCommands(int owner, bool toolbarOnly)
{
    m_commandLocks.insert(owner, toolbarOnly);
    applyCommandLocks();
}

void TfrmPrincipal::releaseMainCommands(int owner)
{
    m_commandLocks.remove(owner);
    applyCommandLocks();
}

void TfrmPrincipal::applyCommandLocks()
{
    const bool toolbarFree = m_commandLocks.isEmpty();
    bool menusFree = true;
    for (const bool toolbarOnly : std::as_const(m_commandLocks))
        menusFree = menusFree && toolbarOnly;
    for (QAction *action : m_lockableToolbar)
        action->setEnabled(toolbarFree);
    for (QMenu *menu : m_lockableMenus)
        menu->menuAction()->setEnabled(menusFree);
    commandAction(QStringLiteral("Ajuda"))->setEnabled(menusFree);
    // Their keys belong to the sheet window while it is open (two owners of a key: neither).
    for (const QString &monthEnd : {LegendaCalcular, LegendaFecharFolha}) {
        // Gone already while the window itself is being destroyed.
        if (QAction *action = commandAction(QString(monthEnd).remove(u'&')))
            action->setEnabled(menusFree);
    }
}

void TfrmPrincipal::setToolbarCommandEnabled(const QString &caption, bool enabled)
{
    if (auto *action = findChild<QAction *>(QStringLiteral("toolbar:") + caption))
        action->setEnabled(enabled);
}

void TfrmPrincipal::lockingWindowClosed(WindowKind kind)
{
    releaseMainCommands(kind);
    // The personnel window opened from a sheet's item page gives back only its own button,
    // and the page re-reads its people so the new ones can be added.
    if (kind == WindowKind::Pessoal && workspaceWindow(WindowKind::Folhas)) {
        setToolbarCommandEnabled(QStringLiteral("Pessoal"), true);
        if (auto *page = qobject_cast<TfrmItensFolha *>(m_itemPage.data()))
            page->recarregar();
    }
}

bool TfrmPrincipal::mainCommandsLocked() const
{
    return !m_lockableToolbar.first()->isEnabled();
}

QMdiSubWindow *TfrmPrincipal::workspaceWindow(WindowKind kind) const
{
    return m_windows.value(int(kind)).data();
}

bool TfrmPrincipal::anyWorkspaceWindowOpen() const
{
    for (const auto &window : m_windows) {
        if (window)
            return true;
    }
    return false;
}

bool TfrmPrincipal::raiseExisting(WindowKind kind)
{
    QMdiSubWindow *existing = workspaceWindow(kind);
    if (!existing)
        return false;
    existing->showMaximized();
    m_mdi->setActiveSubWindow(existing);
    existing->raise();
    return true;
}

QMdiSubWindow *TfrmPrincipal::showWorkspaceWindow(WindowKind kind, QWidget *content, bool locks)
{
    if (locks)
        holdMainCommands(kind, false);
    QMdiSubWindow *frame = m_mdi->addSubWindow(content);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    content->setAttribute(Qt::WA_DeleteOnClose);
    frame->setWindowTitle(content->windowTitle());
    if (locks) {
        // A locking window closes only through its own "Fechar", which unlocks.
        frame->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        connect(frame, &QObject::destroyed, this, [this, kind] { lockingWindowClosed(kind); });
    }
    setGuidePage(content, guidePageOf(kind));
    m_windows.insert(int(kind), frame);
    frame->showMaximized();
    m_mdi->setActiveSubWindow(frame);
    return frame;
}

void TfrmPrincipal::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_firstShown)
        return;
    m_firstShown = true;
    // After the window is on screen, as the log-in is a dialog over it.
    QTimer::singleShot(0, this, &TfrmPrincipal::runFirstShowingSequence);
}

void TfrmPrincipal::runFirstShowingSequence()
{
    // Dates and times without an explicit pattern: "dd/mm/yyyy" and "hh:mm".
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    FirstShowingPrompts prompts = m_prompts.login ? m_prompts : defaultPrompts();
    const FirstShowingResult result = runFirstShowing(*m_dm, *m_ui,
                                                      {
                                                          [&]() {
                                                              auto accepted = prompts.login();
                                                              if (accepted)
                                                                  setEnabled(true);
                                                              return accepted;
                                                          },
                                                          prompts.newPassword,
                                                      });
    if (result == FirstShowingResult::EndApplication) {
        m_ending = true;
        close();
        Q_EMIT firstShowingFinished(false);
        return;
    }
    showSession();
    Q_EMIT firstShowingFinished(true);
}

void TfrmPrincipal::closeEvent(QCloseEvent *event)
{
    if (!m_ending) {
        for (WindowKind kind : exitBlockers) {
            if (workspaceWindow(kind)) {
                m_ui->error(refusedExit);
                event->ignore();
                return;
            }
        }
    }
    if (m_dm && m_dm->database().isOpen())
        guarded(*m_ui, [&] { recordEndOfSession(*m_dm); });
    // Only a window the person worked in: not one closed by a failed or cancelled log-in.
    if (isEnabled() && isVisible())
        QSettings().setValue(geometryKey, saveGeometry());
    event->accept();
}

void TfrmPrincipal::showAsLeft()
{
    const QByteArray geometry = QSettings().value(geometryKey).toByteArray();
    if (geometry.isEmpty() || !restoreGeometry(geometry)) {
        showMaximized();
        return;
    }
    show();
}

void TfrmPrincipal::sair()
{
    close();
}

} // namespace kelm
