#include "db/sqlquery.h"
#include "fixtures.h"
#include "scriptedinteraction.h"
#include "session/accesspolicy.h"
#include "session/login.h"
#include "session/tdmprincipal.h"
#include "session/ui/tfrmlogin.h"
#include "session/users.h"
#include "util/passwordcipher.h"
#include "windowlookup.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace kelm;
using Messages = QList<test::ScriptedInteraction::Message>;

namespace
{

const QString refusedEvent = QStringLiteral("Tentativa de Logon Mal sucedida; Usuário: ");
const QString refusedMessage = QStringLiteral("Nome de usuário ou senha inválidos.");

} // namespace

class TestLoginWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void opensReadyForTheUserName();
    void typedLettersBecomeLowerCase_data();
    void typedLettersBecomeLowerCase();
    void fieldsHoldAtMost25Characters_data();
    void fieldsHoldAtMost25Characters();
    void passwordIsEchoedAsAsterisks();
    void attempt_data();
    void attempt();
    void refusedThenAccepted();
    void enterInThePasswordPressesOk();
    void cancelarRejects();

private:
    QLineEdit *field(const QString &caption) const { return test::fieldNamed(m_window.get(), caption); }

    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;
    test::ScriptedInteraction m_ui;
    std::unique_ptr<TfrmLogin> m_window;
};

void TestLoginWindow::init()
{
    m_folder = std::make_unique<test::TempDataFolder>();
    m_dm = m_folder->createDatabase();
    SqlQuery(m_dm->connection(),
             QStringLiteral("INSERT INTO tbl_usuario VALUES ('maria', 'MARIA', 'USUÁRIO', 0, :s), "
                            "('pedro', 'PEDRO', 'USUÁRIO', 1, :s)"))
        .bind(QStringLiteral("s"), encipherPassword(QStringLiteral("segredo")))
        .exec();
    m_ui.clear();
    m_window = std::make_unique<TfrmLogin>(*m_dm, m_ui);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestLoginWindow::cleanup()
{
    m_window.reset();
    m_dm.reset();
    m_folder.reset();
}

void TestLoginWindow::opensReadyForTheUserName()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("KELM - Sistema de Pagamento"));
    QCOMPARE(m_window->focusWidget(), field(CampoUsuario));
    QVERIFY(!(m_window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(m_window->findChild<QGroupBox *>()->title() == QStringLiteral("Fazer Login"));
    QCOMPARE(field(CampoUsuario)->toolTip(), QStringLiteral("Nome do Usuário"));
    QCOMPARE(field(CampoSenha)->toolTip(), QStringLiteral("Senha do Usuário"));
    QStringList labels;
    for (const QLabel *label : m_window->findChildren<QLabel *>())
        labels.append(label->text());
    QVERIFY2(labels.contains(QStringLiteral("Versão: 6.26.1.0")), qPrintable(labels.join(u',')));
    QVERIFY(
        qobject_cast<QPushButton *>(test::buttonNamed(m_window.get(), QStringLiteral("OK")))->isDefault());
}

void TestLoginWindow::typedLettersBecomeLowerCase_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("user") << CampoUsuario << QStringLiteral("ADMINISTRADOR")
                          << QStringLiteral("administrador");
    QTest::newRow("accented user") << CampoUsuario << QStringLiteral("JOÃO Ç") << QStringLiteral("joão ç");
    QTest::newRow("password") << CampoSenha << QStringLiteral("SeGrEdO") << QStringLiteral("segredo");
}

void TestLoginWindow::typedLettersBecomeLowerCase()
{
    QFETCH(QString, caption);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QLineEdit *edit = field(caption);
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), shown);
    QCOMPARE(edit->cursorPosition(), shown.size());
}

void TestLoginWindow::fieldsHoldAtMost25Characters_data()
{
    QTest::addColumn<QString>("caption");
    QTest::newRow("user") << CampoUsuario;
    QTest::newRow("password") << CampoSenha;
}

void TestLoginWindow::fieldsHoldAtMost25Characters()
{
    QFETCH(QString, caption);
    QTest::keyClicks(field(caption), QStringLiteral("abcdefghijklmnopqrstuvwxyz0123"));
    QCOMPARE(field(caption)->text(), QStringLiteral("abcdefghijklmnopqrstuvwxy"));
}

void TestLoginWindow::passwordIsEchoedAsAsterisks()
{
    QTest::keyClicks(field(CampoSenha), QStringLiteral("segredo"));
    QCOMPARE(field(CampoSenha)->displayText(), QStringLiteral("*******"));
}

void TestLoginWindow::attempt_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("emptyPassword");
    QTest::addColumn<QString>("typedUser");
    QTest::addColumn<QStringList>("events");

    QTest::newRow("administrator in capitals, empty password")
        << QStringLiteral("ADMINISTRADOR") << QString() << true << NivelAdministrador << true
        << QStringLiteral("administrador") << QStringList();
    QTest::newRow("user with blanks around")
        << QStringLiteral("  maria ") << QStringLiteral("segredo") << true << QStringLiteral("USUÁRIO")
        << false << QStringLiteral("maria") << QStringList();
    QTest::newRow("unknown user") << QStringLiteral("zeca") << QStringLiteral("segredo") << false << QString()
                                  << false << QString()
                                  << QStringList{QStringLiteral("zeca | ") + refusedEvent +
                                                 QStringLiteral("zeca")};
    QTest::newRow("empty user") << QString() << QStringLiteral("x") << false << QString() << false
                                << QString()
                                << QStringList{QStringLiteral("Não identificado | ") + refusedEvent +
                                               QStringLiteral("Não identificado")};
    QTest::newRow("blocked user, right password")
        << QStringLiteral("pedro") << QStringLiteral("segredo") << false << QString() << false << QString()
        << QStringList{QStringLiteral("pedro | ") + refusedEvent + QStringLiteral("pedro")};
    QTest::newRow("wrong password") << QStringLiteral("maria") << QStringLiteral("errada") << false
                                    << QString() << false << QString()
                                    << QStringList{QStringLiteral("maria | ") + refusedEvent +
                                                   QStringLiteral("maria")};
}

void TestLoginWindow::attempt()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    QFETCH(QString, level);
    QFETCH(bool, emptyPassword);
    QFETCH(QString, typedUser);
    QFETCH(QStringList, events);

    QTest::keyClicks(field(CampoUsuario), user);
    QTest::keyClicks(field(CampoSenha), password);
    test::click(m_window.get(), QStringLiteral("OK"));

    QCOMPARE(test::auditRows(*m_dm), events);
    if (accepted) {
        QCOMPARE(m_window->result(), int(QDialog::Accepted));
        QVERIFY(!m_window->isVisible());
        QCOMPARE(m_ui.messages, Messages());
        QCOMPARE(m_window->accessLevel(), level);
        QCOMPARE(m_window->emptyPassword(), emptyPassword);
        QCOMPARE(m_window->user(), typedUser);
    } else {
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_ui.messages, (Messages{{QStringLiteral("error"), refusedMessage}}));
    }
}

void TestLoginWindow::refusedThenAccepted()
{
    QTest::keyClicks(field(CampoUsuario), QStringLiteral("maria"));
    QTest::keyClicks(field(CampoSenha), QStringLiteral("errada"));
    test::click(m_window.get(), QStringLiteral("OK"));
    QVERIFY(m_window->isVisible());

    field(CampoSenha)->clear();
    QTest::keyClicks(field(CampoSenha), QStringLiteral("segredo"));
    test::click(m_window.get(), QStringLiteral("OK"));
    QCOMPARE(m_window->result(), int(QDialog::Accepted));
    QCOMPARE(m_window->accessLevel(), QStringLiteral("USUÁRIO"));
    QVERIFY(!m_window->emptyPassword());
    QCOMPARE(test::auditRows(*m_dm).size(), 1);
}

void TestLoginWindow::enterInThePasswordPressesOk()
{
    QTest::keyClicks(field(CampoUsuario), QStringLiteral("maria"));
    QTest::keyClicks(field(CampoSenha), QStringLiteral("segredo"));
    QTest::keyClick(field(CampoSenha), Qt::Key_Return);
    QCOMPARE(m_window->result(), int(QDialog::Accepted));
}

void TestLoginWindow::cancelarRejects()
{
    QTest::keyClicks(field(CampoUsuario), QStringLiteral("maria"));
    QTest::keyClicks(field(CampoSenha), QStringLiteral("segredo"));
    test::click(m_window.get(), QStringLiteral("Cancelar"));
    QCOMPARE(m_window->result(), int(QDialog::Rejected));
    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_ui.messages, Messages());
    QCOMPARE(test::auditRows(*m_dm), QStringList());
}

QTEST_MAIN(TestLoginWindow)
#include "tst_loginwindow.moc"
