#include "backup/backup.h"
#include "db/database.h"
#include "db/sqldialect.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "scriptedinteraction.h"
#include "session/audittrail.h"
#include "session/tdmprincipal.h"
#include "shell/ui/tfrmprincipal.h"
#include "util/passwordcipher.h"
#include "widgets/elidinglabel.h"
#include "windowlookup.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace kelm;

namespace
{

bool tableExists(TdmPrincipal &dm, const QString &name)
{
    return SqlDialect(dm.connection()).tableExists(name);
}

// Runs `body` on the next modal window once it is on screen (polling, as exec() blocks).
void whenNextModal(std::function<void(QWidget *)> body, QWidget *previous = nullptr, int tries = 500)
{
    QTimer::singleShot(10, [body = std::move(body), previous, tries]() mutable {
        QWidget *modal = QApplication::activeModalWidget();
        if ((modal && modal != previous) || tries == 0)
            body(modal);
        else
            whenNextModal(std::move(body), previous, tries - 1);
    });
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void firstShowingWithEmptyPassword();
    void cancelledLogInEndsWithUnidentifiedEvent();
    void cancelledPasswordChangeUpgradesNothing();
    void realLogInWindowLeadsToPasswordChange();
    void levelRefusals_data();
    void levelRefusals();
    void windowOfAKindOpensOnce_data();
    void windowOfAKindOpensOnce();
    void exitRefusedWhileLockingWindowIsOpen();
    void eachWindowGivesBackOnlyItsOwnLock();
    void statusBarShowsTheSession();
    void statusBarKeepsTheSessionWholeWhenNarrow();
    void historyOffersPurgeAbove500();
    void itemPageLendsThePersonnelButton();
    void backupRefusedWhileAWindowIsOpen();
    void restoreFromTheToolsMenu();
    void restoreRefusedToAPlainUser();
    void databaseCheckTellsItIsSound();
    void reportCommandsOpenTheirDialogs_data();
    void reportCommandsOpenTheirDialogs();
    void menusAndToolbarInOrder();
    void monthEndFromTheArquivoMenu_data();
    void monthEndFromTheArquivoMenu();

private:
    // Opens the main window on the fixture database and logs in as `level`.
    void start(const QString &level = QStringLiteral("ADMINISTRADOR"));

    std::unique_ptr<test::TempDataFolder> m_folder;
    test::ScriptedInteraction m_ui;
    std::unique_ptr<TfrmPrincipal> m_window;
};

void TestMainWindow::init()
{
    m_folder = std::make_unique<test::TempDataFolder>();
    m_ui.clear();
}

void TestMainWindow::cleanup()
{
    m_window.reset();
    m_ui.verifyAllUsed();
}

void TestMainWindow::start(const QString &level)
{
    {
        auto dm = m_folder->createDatabase();
        SqlQuery(dm->connection(),
                 QStringLiteral("INSERT INTO tbl_usuario VALUES ('maria', 'MARIA', :n, 0, :s)"))
            .bind({{QStringLiteral("n"), level},
                   {QStringLiteral("s"), encipherPassword(QStringLiteral("segredo"))}})
            .exec();
    }
    m_window = std::make_unique<TfrmPrincipal>(m_folder->path(), &m_ui);
    m_window->attachDatabase(std::make_unique<TdmPrincipal>(Database::open(m_folder->location())));
    m_window->setFirstShowingPrompts(
        {[level] {
             return std::optional<AcceptedLogin>({QStringLiteral("maria"), level, false});
         },
         [] { return std::optional<QString>(); }});
    QSignalSpy finished(m_window.get(), &TfrmPrincipal::firstShowingFinished);
    m_window->show();
    QVERIFY(finished.wait());
    QVERIFY(m_window->isEnabled());
}

void TestMainWindow::firstShowingWithEmptyPassword()
{
    test::writeOldShapeDatabase(m_folder->databaseFile());
    m_window = std::make_unique<TfrmPrincipal>(m_folder->path(), &m_ui);
    m_window->attachDatabase(std::make_unique<TdmPrincipal>(Database::open(m_folder->location())));
    QVERIFY(!m_window->isEnabled());
    m_window->setFirstShowingPrompts(
        {[] {
             return std::optional<AcceptedLogin>(
                 {QStringLiteral("administrador"), QStringLiteral("ADMINISTRADOR"), true});
         },
         [] { return std::optional<QString>(QStringLiteral("nova1")); }});
    QSignalSpy finished(m_window.get(), &TfrmPrincipal::firstShowingFinished);
    m_window->show();
    QVERIFY(finished.wait());
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(m_window->isEnabled());
    TdmPrincipal &dm = m_window->dm();
    QCOMPARE(dm.usuarioAtual(), QStringLiteral("administrador"));
    QCOMPARE(test::auditRows(dm),
             (QStringList{QStringLiteral("administrador | Sistema Inicializado;"),
                          QStringLiteral("administrador | Troca de senha; Usuário: administrador")}));
    QCOMPARE(SqlQuery(dm.connection(), QStringLiteral("SELECT senha_usuario FROM tbl_usuario"))
                 .scalar()
                 .toString(),
             encipherPassword(QStringLiteral("nova1")));
    QVERIFY(tableExists(dm, QStringLiteral("INSS")));
    QVERIFY(!dm.impedirValidacaoDbRh());
    // Said once the new password is stored, not when its window closes.
    QCOMPARE(m_ui.texts(), QStringList{QStringLiteral("Senha alterada com sucesso.")});

    m_window->close();
    QCOMPARE(test::auditRows(dm).last(), QStringLiteral("administrador | Sistema Finalizado;"));
}

void TestMainWindow::cancelledLogInEndsWithUnidentifiedEvent()
{
    {
        m_folder->createDatabase();
    }
    m_window = std::make_unique<TfrmPrincipal>(m_folder->path(), &m_ui);
    m_window->attachDatabase(std::make_unique<TdmPrincipal>(Database::open(m_folder->location())));
    // The status bar names the database open: the file, or the server and the database.
    const auto *banco = m_window->findChild<QLabel *>(QStringLiteral("bancoDados"));
    QVERIFY(banco);
    const DatabaseLocation open = m_folder->location();
    QCOMPARE(banco->text(),
             open.isServer()
                 ? QStringLiteral("Banco de dados: %1:%2/%3").arg(open.host).arg(open.port).arg(open.name)
                 : QStringLiteral("Banco de dados: arquivo %1")
                       .arg(QDir::toNativeSeparators(m_folder->databaseFile())));
    m_window->setFirstShowingPrompts({[] { return std::optional<AcceptedLogin>(); }, {}});
    QSignalSpy finished(m_window.get(), &TfrmPrincipal::firstShowingFinished);
    m_window->show();
    QVERIFY(finished.wait());
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(!m_window->isVisible());
    QCOMPARE(test::auditRows(m_window->dm()),
             QStringList{QStringLiteral("Não identificado | Sistema Finalizado;")});
}

void TestMainWindow::cancelledPasswordChangeUpgradesNothing()
{
    test::writeOldShapeDatabase(m_folder->databaseFile());
    m_window = std::make_unique<TfrmPrincipal>(m_folder->path(), &m_ui);
    m_window->attachDatabase(std::make_unique<TdmPrincipal>(Database::open(m_folder->location())));
    m_window->setFirstShowingPrompts(
        {[] {
             return std::optional<AcceptedLogin>(
                 {QStringLiteral("administrador"), QStringLiteral("ADMINISTRADOR"), true});
         },
         [] { return std::optional<QString>(); }});
    QSignalSpy finished(m_window.get(), &TfrmPrincipal::firstShowingFinished);
    m_window->show();
    QVERIFY(finished.wait());
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(!m_window->dm().database().isOpen());
    m_window.reset();
    TdmPrincipal dm(Database::open(m_folder->location()));
    QVERIFY(!tableExists(dm, QStringLiteral("INSS")));
    QCOMPARE(test::auditRows(dm), QStringList{QStringLiteral("administrador | Sistema Inicializado;")});
}

void TestMainWindow::realLogInWindowLeadsToPasswordChange()
{
    {
        m_folder->createDatabase();
    }
    m_window = std::make_unique<TfrmPrincipal>(m_folder->path(), &m_ui);
    m_window->attachDatabase(std::make_unique<TdmPrincipal>(Database::open(m_folder->location())));
    QSignalSpy finished(m_window.get(), &TfrmPrincipal::firstShowingFinished);
    // The log-in window: a wrong password first, then the empty one.
    whenNextModal([](QWidget *login) {
        QVERIFY(login);
        QTest::keyClicks(test::fieldNamed(login, QStringLiteral("Usuário")), QStringLiteral("ADMINISTRADOR"));
        QTest::keyClicks(test::fieldNamed(login, QStringLiteral("Senha")), QStringLiteral("errada"));
        test::click(login, QStringLiteral("OK"));
        test::fieldNamed(login, QStringLiteral("Senha"))->clear();
        whenNextModal(
            [](QWidget *change) {
                QVERIFY(change);
                QTest::keyClicks(test::fieldNamed(change, QStringLiteral("Nova Senha:")),
                                 QStringLiteral("segura"));
                QTest::keyClicks(test::fieldNamed(change, QStringLiteral("Redigite a Nova Senha:")),
                                 QStringLiteral("segura"));
                test::click(change, QStringLiteral("OK"));
            },
            login);
        test::click(login, QStringLiteral("OK"));
    });
    m_window->show();
    QVERIFY(finished.wait(20000));
    QCOMPARE(m_ui.texts(), (QStringList{QStringLiteral("Nome de usuário ou senha inválidos."),
                                        QStringLiteral("Senha alterada com sucesso.")}));
    QCOMPARE(test::auditRows(m_window->dm()),
             (QStringList{
                 QStringLiteral("administrador | Tentativa de Logon Mal sucedida; Usuário: administrador"),
                 QStringLiteral("administrador | Sistema Inicializado;"),
                 QStringLiteral("administrador | Troca de senha; Usuário: administrador")}));
    QCOMPARE(SqlQuery(m_window->dm().connection(), QStringLiteral("SELECT senha_usuario FROM tbl_usuario"))
                 .scalar()
                 .toString(),
             encipherPassword(QStringLiteral("segura")));
}

void TestMainWindow::levelRefusals_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("message");
    QTest::newRow("users") << QStringLiteral("Gerenciar Usuários")
                           << QStringLiteral("Você não tem permissões para Gerenciar Usuários.");
    QTest::newRow("history") << QStringLiteral("Histórico de Operações")
                             << QStringLiteral(
                                    "Você não tem permissões para visualizar o Histórico de Operações.");
    QTest::newRow("sector") << QStringLiteral("Setor")
                            << QStringLiteral("Você não tem permissões as Informações do Setor.");
}

void TestMainWindow::levelRefusals()
{
    QFETCH(QString, command);
    QFETCH(QString, message);
    start(QStringLiteral("USUÁRIO"));
    m_window->commandAction(command)->trigger();
    QCOMPARE(m_ui.messages, (QList<test::ScriptedInteraction::Message>{{QStringLiteral("error"), message}}));
    QVERIFY(!m_window->anyWorkspaceWindowOpen());
}

void TestMainWindow::windowOfAKindOpensOnce_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("locks");
    QTest::newRow("sector") << QStringLiteral("Setor") << int(WindowKind::Setor) << false;
    QTest::newRow("payers") << QStringLiteral("PAGADORES") << int(WindowKind::Pagadores) << false;
    QTest::newRow("functions") << QStringLiteral("Funções") << int(WindowKind::Funcoes) << true;
    QTest::newRow("projects") << QStringLiteral("Projetos") << int(WindowKind::Projetos) << true;
    QTest::newRow("personnel") << QStringLiteral("Cadastros de Pessoal") << int(WindowKind::Pessoal) << true;
    // Locks the toolbar only: its menu command stays reachable.
    QTest::newRow("consolidator") << QStringLiteral("GERAR ARQUIVO PARA O CONSOLIDADOR")
                                  << int(WindowKind::Consolidador) << true;
}

void TestMainWindow::windowOfAKindOpensOnce()
{
    QFETCH(QString, command);
    QFETCH(int, kind);
    QFETCH(bool, locks);
    start();
    m_window->commandAction(command)->trigger();
    QMdiSubWindow *first = m_window->workspaceWindow(WindowKind(kind));
    QVERIFY(first);
    QCOMPARE(m_window->mainCommandsLocked(), locks);
    first->showNormal();
    // The menu stays reachable for windows that do not lock; the command is the same.
    m_window->commandAction(command)->trigger();
    QCOMPARE(m_window->workspaceWindow(WindowKind(kind)), first);
    QVERIFY(first->isMaximized());
    QCOMPARE(m_window->findChildren<QMdiSubWindow *>().size(), 1);
    QVERIFY(m_ui.messages.isEmpty());
}

void TestMainWindow::exitRefusedWhileLockingWindowIsOpen()
{
    start();
    m_window->commandAction(QStringLiteral("Folhas de Pagamento"))->trigger();
    QMdiSubWindow *frame = m_window->workspaceWindow(WindowKind::Folhas);
    QVERIFY(frame);
    QVERIFY(m_window->mainCommandsLocked());
    m_window->commandAction(QStringLiteral("Sair"))->trigger();
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_ui.texts(),
             QStringList{QStringLiteral("Feche todos os formulários antes de sair do sistema.")});
    QVERIFY(!test::auditRows(m_window->dm()).contains(QStringLiteral("maria | Sistema Finalizado;")));

    test::click(frame->widget(), QStringLiteral("Fechar"));
    QTRY_VERIFY(!m_window->mainCommandsLocked());
    m_window->commandAction(QStringLiteral("Sair"))->trigger();
    QVERIFY(!m_window->isVisible());
    QCOMPARE(test::auditRows(m_window->dm()).last(), QStringLiteral("maria | Sistema Finalizado;"));
}

// The consolidator locks the toolbar only, so "Funções" opens from the menu meanwhile and
// locks everything; closing the consolidator must not give the commands back.
void TestMainWindow::eachWindowGivesBackOnlyItsOwnLock()
{
    start();
    QAction *cadastros = nullptr;
    for (QAction *menu : m_window->menuBar()->actions())
        if (menu->text().remove(u'&') == QStringLiteral("Arquivo"))
            cadastros = menu;
    QVERIFY(cadastros);
    m_window->commandAction(QStringLiteral("GERAR ARQUIVO PARA O CONSOLIDADOR"))->trigger();
    QMdiSubWindow *consolidator = m_window->workspaceWindow(WindowKind::Consolidador);
    QVERIFY(consolidator);
    QVERIFY(m_window->mainCommandsLocked());
    QVERIFY(cadastros->isEnabled());
    m_window->commandAction(QStringLiteral("Funções"))->trigger();
    QMdiSubWindow *functions = m_window->workspaceWindow(WindowKind::Funcoes);
    QVERIFY(functions);
    QVERIFY(!cadastros->isEnabled());

    test::click(consolidator->widget(), QStringLiteral("Fechar"));
    QTRY_VERIFY(!m_window->workspaceWindow(WindowKind::Consolidador));
    QVERIFY(m_window->mainCommandsLocked());
    QVERIFY(!cadastros->isEnabled());
    QVERIFY(!m_window->commandAction(QStringLiteral("Ajuda"))->isEnabled());

    test::click(functions->widget(), QStringLiteral("Fechar"));
    QTRY_VERIFY(!m_window->mainCommandsLocked());
    QVERIFY(cadastros->isEnabled());
    QVERIFY(m_window->commandAction(QStringLiteral("Ajuda"))->isEnabled());
    QVERIFY(m_ui.messages.isEmpty());
}

void TestMainWindow::statusBarShowsTheSession()
{
    start();
    const auto *sessao = m_window->statusBar()->findChild<QLabel *>(QStringLiteral("sessao"));
    QVERIFY(sessao);
    const QString setor =
        SqlQuery(m_window->dm().connection(), QStringLiteral("SELECT nome_setor FROM tbl_setor"))
            .scalar()
            .toString();
    QVERIFY(!setor.isEmpty());
    QCOMPARE(sessao->text(),
             QStringLiteral("Usuário: maria  |  Nível: ADMINISTRADOR  |  Setor: %1").arg(setor));
    QVERIFY(m_window->statusBar()
                ->findChild<QLabel *>(QStringLiteral("bancoDados"))
                ->isVisibleTo(m_window.get()));

    // A sector renamed in its window shows once the window closes.
    execSql(m_window->dm().connection(), QStringLiteral("UPDATE tbl_setor SET nome_setor = 'SETOR NOVO'"));
    m_window->commandAction(QStringLiteral("Setor"))->trigger();
    QMdiSubWindow *frame = m_window->workspaceWindow(WindowKind::Setor);
    QVERIFY(frame);
    test::click(frame->widget(), QStringLiteral("Fechar"));
    QTRY_COMPARE(sessao->text(),
                 QStringLiteral("Usuário: maria  |  Nível: ADMINISTRADOR  |  Setor: SETOR NOVO"));
}

void TestMainWindow::statusBarKeepsTheSessionWholeWhenNarrow()
{
    start();
    const QString setor = QStringLiteral("SETOR DE PAGAMENTO DE PESSOAL EXTERNO E DE BOLSAS DE PESQUISA");
    execSql(m_window->dm().connection(), QStringLiteral("UPDATE tbl_setor SET nome_setor = '%1'").arg(setor));
    m_window->commandAction(QStringLiteral("Setor"))->trigger();
    QMdiSubWindow *frame = m_window->workspaceWindow(WindowKind::Setor);
    QVERIFY(frame);
    test::click(frame->widget(), QStringLiteral("Fechar"));
    m_window->resize(1024, 700);
    const auto *sessao = m_window->statusBar()->findChild<QLabel *>(QStringLiteral("sessao"));
    QTRY_VERIFY(sessao->text().endsWith(setor));
    QTRY_VERIFY(sessao->width() >= sessao->sizeHint().width());

    // The paths give way: shortened in the middle within their width, whole in the tooltip.
    for (const QString &nome : {QStringLiteral("pastaDados"), QStringLiteral("bancoDados")}) {
        const auto *caminho = m_window->statusBar()->findChild<ElidingLabel *>(nome);
        QVERIFY(caminho);
        QVERIFY(caminho->isVisibleTo(m_window.get()));
        QCOMPARE(caminho->toolTip(), caminho->text());
        QVERIFY(caminho->fontMetrics().horizontalAdvance(caminho->shownText()) <=
                caminho->contentsRect().width());
    }
    const auto *pasta = m_window->statusBar()->findChild<ElidingLabel *>(QStringLiteral("pastaDados"));
    QCOMPARE(pasta->text(), QStringLiteral("Pasta de dados: ") + QDir::toNativeSeparators(m_folder->path()));
    QVERIFY(pasta->shownText().contains(u'…'));
}

void TestMainWindow::itemPageLendsThePersonnelButton()
{
    start();
    execSql(
        m_window->dm().connection(),
        QStringLiteral(
            "INSERT INTO tbl_folha (nome_folha, dtcria_folha, dtprevpag_folha, cod_pagador, fechada_folha, "
            "processo_folha) VALUES ('BOLSAS', '2024-05-01 10:00:00', '2024-05-02 10:00:00', 1, 0, "
            "'00000000000777')"));
    m_window->commandAction(QStringLiteral("Folhas de Pagamento"))->trigger();
    QWidget *sheets = m_window->workspaceWindow(WindowKind::Folhas)->widget();
    auto *list = test::fieldNamed<QTableWidget>(sheets, QStringLiteral("Folhas de Pagamento"));
    QVERIFY(list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 1)).center());
    test::click(sheets, QStringLiteral("Editar"));
    QAction *pessoal = m_window->findChild<QAction *>(QStringLiteral("toolbar:Pessoal"));
    QVERIFY(!pessoal->isEnabled());

    // The item page lends the personnel button; the audit trail records the editing.
    QAbstractButton *modoEdicao = test::buttonNamed(sheets, QStringLiteral("Modo Edição"));
    QVERIFY2(modoEdicao && modoEdicao->isEnabled(), qPrintable(m_ui.texts().join(u'|')));
    test::click(sheets, QStringLiteral("Modo Edição"));
    QVERIFY2(pessoal->isEnabled(), qPrintable(m_ui.texts().join(u'|')));
    QVERIFY(test::auditRows(m_window->dm())
                .contains(QStringLiteral("maria | Edição de folha de pagamento; Código da Folha: 1;")));

    // Closing the personnel window gives back only that button.
    pessoal->trigger();
    QMdiSubWindow *personnel = m_window->workspaceWindow(WindowKind::Pessoal);
    QVERIFY(personnel);
    QVERIFY(!pessoal->isEnabled());
    test::click(personnel->widget(), QStringLiteral("Fechar"));
    QTRY_VERIFY(!m_window->workspaceWindow(WindowKind::Pessoal));
    QVERIFY(pessoal->isEnabled());
    QVERIFY(!m_window->menuBar()->actions().first()->isEnabled());
    QVERIFY(!m_window->findChild<QAction *>(QStringLiteral("toolbar:Folhas"))->isEnabled());
}

void TestMainWindow::historyOffersPurgeAbove500()
{
    start();
    TdmPrincipal &dm = m_window->dm();
    dm.database().pinClock(QDateTime(QDate(2010, 1, 1), QTime(10, 0)));
    {
        Transaction tx(dm.connection());
        for (int i = 0; i < 501; ++i)
            dm.RegistraEvento(QStringLiteral("antigo;"), QStringLiteral("maria"));
        tx.commit();
    }
    dm.database().pinClock(QDateTime(QDate(2010, 8, 31), QTime(10, 0)));
    m_ui.clear();
    m_ui.confirmAnswers.enqueue(true);
    m_window->commandAction(QStringLiteral("Histórico de Operações"))->trigger();
    QCOMPARE(m_ui.texts(),
             QStringList{QStringLiteral("Existem mais de 500 eventos no histórico anteriores a seis meses. "
                                        "Deseja excluir estes eventos?")});
    QMdiSubWindow *history = m_window->workspaceWindow(WindowKind::Historico);
    QVERIFY(history);
    QCOMPARE(AuditTrail(dm).countOlderThan(QDate(2010, 2, 28)), 0);

    // Its "Imprimir" shows the history report in the preview.
    test::click(history->widget(), QStringLiteral("Imprimir"));
    QCOMPARE(m_ui.previews, 1);
}

void TestMainWindow::backupRefusedWhileAWindowIsOpen()
{
    start();
    m_window->commandAction(QStringLiteral("Setor"))->trigger();
    m_window->commandAction(QStringLiteral("BACKUP"))->trigger();
    QCOMPARE(m_ui.texts(),
             QStringList{QStringLiteral("Feche todos os formulários antes de efetuar backup.")});
    QVERIFY(!m_window->mainCommandsLocked());
}

void TestMainWindow::restoreFromTheToolsMenu()
{
    start();
    Database &database = m_window->dm().database();
    database.pinClock(QDateTime(QDate(2024, 5, 2), QTime(10, 0)));
    test::ScriptedInteraction progress;
    // A server's archive goes where a file's would: the data folder's "database".
    const QString archive =
        writeBackupArchive(database, progress, QFileInfo(m_folder->databaseFile()).absolutePath());
    execSql(m_window->dm().connection(),
            QStringLiteral("INSERT INTO tbl_projeto (nome_projeto) VALUES ('DEPOIS')"));
    const auto projetos = [this] {
        return SqlQuery(m_window->dm().connection(),
                        QStringLiteral("SELECT COUNT(*) FROM tbl_projeto WHERE nome_projeto = 'DEPOIS'"))
            .scalar()
            .toInt();
    };
    QCOMPARE(projetos(), 1);

    m_ui.clear();
    m_ui.fileDialogs.clear();
    m_ui.fileAnswers.enqueue(archive);
    m_ui.confirmAnswers.enqueue(true);
    m_window->commandAction(QStringLiteral("Restaurar cópia de segurança"))->trigger();
    // A file is kept beside itself; a server database as a dump beside the archive.
    const QString stamp = QStringLiteral(".anterior-20240502-100000");
    const QString kept = database.isServer() ? QFileInfo(archive).absoluteDir().filePath(
                                                   database.location().name + stamp + QStringLiteral(".dump"))
                                             : database.fileName() + stamp;
    QCOMPARE(m_ui.fileDialogs, QStringList{QStringLiteral("Restaurar cópia de segurança")});
    QCOMPARE(m_ui.texts(),
             (QStringList{
                 QStringLiteral("O banco de dados atual será substituído pela cópia de segurança \"%1\" e "
                                "guardado como \"%2\". Confirma a restauração?")
                     .arg(archive, kept),
                 QStringLiteral("Cópia de segurança restaurada. O banco de dados anterior foi guardado em "
                                "\"%1\".")
                     .arg(kept)}));
    // The window goes on, on the restored database; the replaced one is kept beside it.
    QCOMPARE(projetos(), 0);
    QVERIFY(QFile::exists(kept));
    QVERIFY(!m_window->mainCommandsLocked());
}

void TestMainWindow::restoreRefusedToAPlainUser()
{
    start(QStringLiteral("USUÁRIO"));
    m_ui.clear();
    m_ui.fileDialogs.clear();
    m_window->commandAction(QStringLiteral("Restaurar cópia de segurança"))->trigger();
    QCOMPARE(m_ui.texts(),
             QStringList{QStringLiteral("Você não tem permissões para Restaurar uma Cópia de Segurança.")});
    QVERIFY(m_ui.fileDialogs.isEmpty());
}

void TestMainWindow::databaseCheckTellsItIsSound()
{
    start();
    m_ui.clear();
    m_window->commandAction(QStringLiteral("Verificar banco de dados"))->trigger();
    const Database &database = m_window->dm().database();
    QCOMPARE(
        m_ui.texts(),
        QStringList{database.isServer()
                        ? QStringLiteral("A verificação lê o arquivo SQLite; o banco %1 fica num servidor "
                                         "PostgreSQL, que cuida da própria integridade.")
                              .arg(QStringLiteral("%1:%2/%3")
                                       .arg(database.location().host)
                                       .arg(database.location().port)
                                       .arg(database.location().name))
                        : QStringLiteral("O banco de dados \"%1\" foi lido por inteiro e está íntegro.")
                              .arg(QDir::toNativeSeparators(database.fileName()))});
    QVERIFY(!m_window->mainCommandsLocked());
}

void TestMainWindow::reportCommandsOpenTheirDialogs_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("title");
    QTest::newRow("payments of a CPF") << "Pagamento anual por CPF"
                                       << "Forneça os parâmetros";
    QTest::newRow("statement of a CPF") << "Por CPF"
                                        << "Forneça os parâmetros";
    QTest::newRow("statements of all") << "Todos"
                                       << "Comprovante para Imposto de Renda";
    QTest::newRow("sheets of a project") << "Folhas pagas por Projeto"
                                         << "Folhas por Projeto";
    QTest::newRow("sheets of a year") << "Folhas pagas"
                                      << "Forneça os parâmetros";
}

void TestMainWindow::reportCommandsOpenTheirDialogs()
{
    QFETCH(QString, command);
    QFETCH(QString, title);
    start();
    const int previewsBefore = m_ui.previews;
    QString shown;
    whenNextModal([&shown](QWidget *modal) {
        QVERIFY(modal);
        shown = modal->windowTitle();
        test::click(modal, QStringLiteral("Cancelar"));
    });
    m_window->commandAction(command)->trigger();
    QCOMPARE(shown, title);
    QVERIFY(m_ui.messages.isEmpty());
    QCOMPARE(m_ui.previews, previewsBefore);
    QVERIFY(!m_window->anyWorkspaceWindowOpen());
    QVERIFY(!m_window->mainCommandsLocked());
}

void TestMainWindow::menusAndToolbarInOrder()
{
    start();
    QStringList arquivo;
    const auto menus = m_window->menuBar()->actions();
    QCOMPARE(menus.size(), 4);
    QStringList top;
    for (QAction *menu : menus)
        top.append(menu->text().remove(u'&'));
    QCOMPARE(top, (QStringList{QStringLiteral("Arquivo"), QStringLiteral("Relatório"),
                               QStringLiteral("Ferramentas"), QStringLiteral("Ajuda")}));
    for (QAction *action : menus.first()->menu()->actions())
        arquivo.append(action->isSeparator() ? QStringLiteral("-") : action->text().remove(u'&'));
    QCOMPARE(arquivo,
             (QStringList{QStringLiteral("Cadastros de Pessoal"), QStringLiteral("Folhas de Pagamento"),
                          QStringLiteral("Calcular retenções"),
                          QStringLiteral("Registrar pagamento / Fechar folha"), QStringLiteral("Funções"),
                          QStringLiteral("Projetos"), QStringLiteral("-"), QStringLiteral("PAGADORES"),
                          QStringLiteral("-"), QStringLiteral("DIRF"), QStringLiteral("GFIP"),
                          QStringLiteral("DB-RH"), QStringLiteral("-"), QStringLiteral("Sair")}));
    QCOMPARE(m_window->commandAction(QStringLiteral("Cadastros de Pessoal"))->statusTip(),
             QStringLiteral("Abre o formulário Cadastro de Pessoal."));

    // Every menu and every entry has a mnemonic, none repeated within its menu.
    const std::function<void(const QList<QAction *> &, const QString &)> mnemonics =
        [&](const QList<QAction *> &actions, const QString &where) {
            QString keys;
            for (QAction *action : actions) {
                if (action->isSeparator())
                    continue;
                const QString text = action->text();
                const qsizetype mark = text.indexOf(u'&');
                QVERIFY2(mark >= 0 && mark + 1 < text.size(), qPrintable(where + u'/' + text));
                const QChar key = text.at(mark + 1).toUpper();
                QVERIFY2(!keys.contains(key), qPrintable(where + u'/' + text));
                keys.append(key);
                if (action->menu())
                    mnemonics(action->menu()->actions(), text);
            }
        };
    mnemonics(menus, QStringLiteral("menu"));
    QCOMPARE(m_window->commandAction(QStringLiteral("Funções"))->text(), QStringLiteral("F&unções"));

    // The toolbar's commands carry icons (the theme's, else Qt's own) that draw something.
    for (const QString &caption :
         {QStringLiteral("Pessoal"), QStringLiteral("Folhas"), QStringLiteral("Funções"),
          QStringLiteral("Projetos"), QStringLiteral("Sair")}) {
        const QIcon icon = m_window->findChild<QAction *>(QStringLiteral("toolbar:") + caption)->icon();
        QVERIFY2(!icon.pixmap(16).isNull() && !icon.availableSizes().isEmpty(), qPrintable(caption));
    }
}

void TestMainWindow::monthEndFromTheArquivoMenu_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("dialogTitle");
    QTest::newRow("calculate") << QStringLiteral("Calcular retenções") << QKeySequence(Qt::Key_F9)
                               << QStringLiteral("Calcular retenções - Folha 2");
    QTest::newRow("close") << QStringLiteral("Registrar pagamento / Fechar folha")
                           << QKeySequence(Qt::CTRL | Qt::Key_F9)
                           << QStringLiteral("Registrar pagamento / Fechar folha 2");
}

// The month's end from the Arquivo menu opens the sheet window on its last sheet and runs
// there; once that window is open (and the menu locked) its key runs it exactly once.
void TestMainWindow::monthEndFromTheArquivoMenu()
{
    QFETCH(QString, command);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, dialogTitle);
    start();
    for (const char *nome : {"PRIMEIRA", "SEGUNDA"}) {
        SqlQuery(m_window->dm().connection(),
                 QStringLiteral(
                     "INSERT INTO tbl_folha (nome_folha, dtcria_folha, dtprevpag_folha, dtliquid_folha, "
                     "cod_pagador, fechada_folha, processo_folha, dtini_folha, dtfim_folha, "
                     "periodo_folha) VALUES (:n, '2024-05-01 10:00:00', '2024-05-02 10:00:00', "
                     "'2024-05-02 09:00:00', 1, 0, '00000000000777', '2024-05-01 00:00:00', "
                     "'2024-05-31 00:00:00', 'Maio')"))
            .bind(QStringLiteral("n"), QString::fromLatin1(nome))
            .exec();
    }
    QAction *action = m_window->commandAction(command);
    QVERIFY(action);
    QCOMPARE(action->shortcut(), keys);
    QStringList shown;
    const auto answer = [&shown](QWidget *dialog) {
        shown.append(dialog ? dialog->windowTitle() : QString());
        if (dialog)
            test::click(dialog, QStringLiteral("Cancelar"));
    };
    whenNextModal(answer);
    action->trigger();
    QCOMPARE(shown, QStringList{dialogTitle});
    QMdiSubWindow *frame = m_window->workspaceWindow(WindowKind::Folhas);
    QVERIFY(frame);
    QVERIFY(m_window->mainCommandsLocked());

    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    auto *list = test::fieldNamed<QTableWidget>(frame->widget(), QStringLiteral("Folhas de Pagamento"));
    QVERIFY(list);
    list->setFocus();
    whenNextModal(answer);
    QTest::keySequence(list, keys);
    QCOMPARE(shown, (QStringList{dialogTitle, dialogTitle}));
    QVERIFY(m_ui.messages.isEmpty());
    test::click(frame->widget(), QStringLiteral("Fechar"));
    QTRY_VERIFY(!m_window->mainCommandsLocked());
    QVERIFY(m_window->commandAction(command)->isEnabled());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
