// A first day with the keyboard alone: log-in, a person, a sheet, an item and a report, through
// the main window's menus, Tab, Space, Enter and the letters a person types. No mouse event is
// sent.
#include "db/database.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "payroll/tdmfolha.h"
#include "payroll/tdmitemfolharegras.h"
#include "registers/tdmcadpessoal.h"
#include "scriptedinteraction.h"
#include "shell/ui/tfrmprincipal.h"
#include "util/passwordcipher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace kelm;

namespace
{

// Runs `act` on the next modal window once it is up and has the keyboard; a window `act`
// leaves open (a step that failed) is closed, so that the test goes on.
void onNextModal(std::function<void(QWidget *)> act)
{
    QTimer::singleShot(10, qApp, [act = std::move(act)] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isActiveWindow() || !QApplication::focusWidget()) {
            onNextModal(act);
            return;
        }
        act(modal);
        if (QApplication::activeModalWidget() == modal)
            modal->close();
    });
}

// What names the widget for a person: its caption, or a button's text.
QString nameOf(const QWidget *widget)
{
    if (!widget)
        return {};
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text().remove(u'&');
    return {};
}

// Presses Tab until the field named `name` has the focus.
bool tabTo(const QString &name)
{
    for (int step = 0; step < 80; ++step) {
        QWidget *focus = QApplication::focusWidget();
        if (!focus)
            return false;
        if (nameOf(focus) == name)
            return true;
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    return false;
}

QChar mnemonic(const QString &text)
{
    const qsizetype mark = text.indexOf(u'&');
    return mark >= 0 && mark + 1 < text.size() ? text.at(mark + 1).toUpper() : QChar();
}

Qt::Key keyFor(QChar letter)
{
    return Qt::Key(Qt::Key_A + (letter.unicode() - u'A'));
}

// Once a menu or a dialog has closed, the window system makes the main window active again;
// the offscreen platform leaves that to the program.
bool backToMain(QMainWindow *main)
{
    if (!QTest::qWaitFor(
            [] { return !QApplication::activePopupWidget() && !QApplication::activeModalWidget(); }))
        return false;
    main->activateWindow();
    return QTest::qWaitForWindowActive(main) &&
           QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; });
}

// Alt and the menu's letter, then the command's letter, as the menus underline them.
bool runMenuCommand(QMainWindow *main, const QString &menuTitle, const QString &command)
{
    for (QAction *menuAction : main->menuBar()->actions()) {
        if (menuAction->text().remove(u'&') != menuTitle || !menuAction->menu())
            continue;
        const QChar menuKey = mnemonic(menuAction->text());
        if (menuKey.isNull())
            return false;
        QTest::keyClick(main, keyFor(menuKey), Qt::AltModifier);
        auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!popup)
            return false;
        for (QAction *action : menuAction->menu()->actions()) {
            if (action->text().remove(u'&') == command && !mnemonic(action->text()).isNull()) {
                QTest::keyClick(popup, keyFor(mnemonic(action->text())));
                return backToMain(main);
            }
        }
        return false;
    }
    return false;
}

void typeInto(const QString &name, const QString &text)
{
    QVERIFY2(tabTo(name), qPrintable(name));
    QTest::keyClicks(QApplication::focusWidget(), text);
}

void press(const QString &button)
{
    QVERIFY2(tabTo(button), qPrintable(button));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QApplication::processEvents();
}

// "Fechar" until the window is gone: an edit page's own "Fechar" goes back to its list first.
void closeWorkspaceWindow(TfrmPrincipal &main, WindowKind kind)
{
    for (int page = 0; page < 2 && main.workspaceWindow(kind); ++page) {
        press(QStringLiteral("Fechar"));
        QTest::qWaitFor([&] { return !main.workspaceWindow(kind); }, 500);
    }
    QVERIFY(!main.workspaceWindow(kind));
}

} // namespace

class TestKeyboardDay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstDayWithoutAMouse();
};

void TestKeyboardDay::firstDayWithoutAMouse()
{
    test::TempDataFolder folder;
    {
        auto dm = folder.createDatabase();
        SqlQuery(dm->connection(), QStringLiteral("INSERT INTO tbl_usuario VALUES ('maria', 'MARIA', "
                                                  "'ADMINISTRADOR', 0, :s)"))
            .bind(QStringLiteral("s"), encipherPassword(QStringLiteral("segredo")))
            .exec();
        execSql(dm->connection(),
                QStringLiteral("INSERT INTO tbl_pagador (cod_pagador, ident_pagador) VALUES (1, 'TESOURO')"));
    }
    test::ScriptedInteraction ui;
    TfrmPrincipal main(folder.path(), &ui);
    main.attachDatabase(std::make_unique<TdmPrincipal>(Database::open(folder.location())));
    main.resize(1100, 700);

    // Log-in: the name, Tab, the password, Enter.
    onNextModal([](QWidget *login) {
        QTest::keyClicks(login->focusWidget(), QStringLiteral("maria"));
        QTest::keyClick(login->focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(login->focusWidget(), QStringLiteral("segredo"));
        QTest::keyClick(login->focusWidget(), Qt::Key_Return);
    });
    QSignalSpy started(&main, &TfrmPrincipal::firstShowingFinished);
    main.show();
    QVERIFY(started.wait(10000));
    QVERIFY(started.first().first().toBool());
    QCOMPARE(main.dm().usuarioAtual(), QStringLiteral("maria"));
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));

    // A person.
    QVERIFY(runMenuCommand(&main, QStringLiteral("Arquivo"), QStringLiteral("Cadastros de Pessoal")));
    QVERIFY(main.workspaceWindow(WindowKind::Pessoal));
    press(QStringLiteral("Adicionar"));
    QCOMPARE(nameOf(QApplication::focusWidget()), CampoCpf);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("52998224725"));
    typeInto(CampoNome, QStringLiteral("maria de souza"));
    typeInto(CampoTipoCadastro, QStringLiteral("AUT"));
    typeInto(CampoRg, QStringLiteral("1234567"));
    typeInto(CampoOrgaoRg, QStringLiteral("ssp"));
    typeInto(CampoNumeroInss, QStringLiteral("12500000003"));
    typeInto(CampoBanco, QStringLiteral("756"));
    typeInto(CampoAgencia, QStringLiteral("1"));
    typeInto(CampoConta, QStringLiteral("2"));
    typeInto(CampoDac, QStringLiteral("3"));
    press(QStringLiteral("Salvar"));
    QCOMPARE(SqlQuery(main.dm().connection(),
                      QStringLiteral("SELECT cpf_cadpessoal || '|' || nome_cadpessoal FROM tbl_cadpessoal"))
                 .scalar()
                 .toString(),
             QStringLiteral("52998224725|MARIA DE SOUZA"));
    closeWorkspaceWindow(main, WindowKind::Pessoal);

    // A sheet, without a project for now.
    QVERIFY(runMenuCommand(&main, QStringLiteral("Arquivo"), QStringLiteral("Folhas de Pagamento")));
    QVERIFY(main.workspaceWindow(WindowKind::Folhas));
    press(QStringLiteral("Adicionar"));
    QCOMPARE(nameOf(QApplication::focusWidget()), CampoNomeFolha);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Bolsas de junho"));
    typeInto(CampoProcesso, QStringLiteral("123"));
    typeInto(CampoDtInicial, QStringLiteral("01062026"));
    typeInto(CampoDtFinal, QStringLiteral("30062026"));
    typeInto(CampoMesReferencia, QStringLiteral("Jun"));
    ui.confirmAnswers = QQueue<bool>({false});
    press(QStringLiteral("Salvar"));
    QCOMPARE(SqlQuery(main.dm().connection(),
                      QStringLiteral("SELECT nome_folha || '|' || processo_folha || '|' || periodo_folha "
                                     "FROM tbl_folha"))
                 .scalar()
                 .toString(),
             QStringLiteral("Bolsas de junho|00000000000123|Junho"));

    // An item: the sheet's items, Space on the person, the amount, Enter.
    press(QStringLiteral("Modo Edição"));
    QCOMPARE(nameOf(QApplication::focusWidget()),
             QStringLiteral("Lista de todas as Pessoas cadastradas no KELM:"));
    onNextModal([](QWidget *dialog) {
        QVERIFY(tabTo(CampoItem::ValorPagamento));
        QTest::keyClicks(dialog->focusWidget(), QStringLiteral("150,00"));
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_COMPARE(
        SqlQuery(main.dm().connection(),
                 QStringLiteral("SELECT cpf_cadpessoal || '|' || salbruto_itemfolha FROM tbl_itemfolha"))
            .scalar()
            .toString(),
        QStringLiteral("52998224725|1500000")); // ten-thousandths of a real
    QVERIFY(backToMain(&main));
    press(QStringLiteral("Fechar"));
    closeWorkspaceWindow(main, WindowKind::Folhas);

    // A report: the year, then Enter.
    onNextModal([](QWidget *dialog) {
        QTest::keyClicks(dialog->focusWidget(), QStringLiteral("2026"));
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
    });
    QVERIFY(runMenuCommand(&main, QStringLiteral("Relatório"), QStringLiteral("Folhas pagas")));
    // No sheet of the year is closed yet: the report says so. Every message of the day, in order.
    QTRY_COMPARE(ui.texts().size(), 3);
    QCOMPARE(ui.texts(),
             (QStringList{QStringLiteral("REGISTRO SALVO COM SUCESSO !"),
                          QStringLiteral("Você precisa escolher um Projeto. Deseja escolher agora?"),
                          QStringLiteral("Não existem registros correspondentes aos parâmetros.")}));
    QCOMPARE(ui.previews, 0);
    ui.verifyAllUsed();
}

QTEST_MAIN(TestKeyboardDay)
#include "tst_keyboardday.moc"
