/*
 * Drives the TfrmTrocaSenha dialog through QtTest, with a fresh database per test that holds one
 * user, maria, whose stored password is encipherPassword("segredo"). The ok rows type two entries
 * and click OK. Each row then checks either that the dialog accepted and what newPassword() hands
 * back, or that an error was shown and the dialog stayed open. Other tests check that both fields
 * mask input and keep at most 25 characters, and that Cancelar and Esc reject without a word. They
 * also check that runPasswordChange stores the cipher of the new password only when the dialog is
 * confirmed and the session user exists. ScriptedInteraction records each message the code under
 * test shows, so the tests compare texts instead of reading boxes.
 */
#include "db/sqlquery.h"
#include "fixtures.h"
#include "scriptedinteraction.h"
#include "session/login.h"
#include "session/tdmprincipal.h"
#include "session/ui/tfrmtrocasenha.h"
#include "util/passwordcipher.h"
#include "windowlookup.h"

#include <QApplication>
#include <QTest>

using namespace kelm;
using Messages = QList<test::ScriptedInteraction::Message>;

namespace
{

// Text of the information message expected after runPasswordChange stores a new password.
const QString success = QStringLiteral("Senha alterada com sucesso.");

// Notes whether a password window was still on screen when the confirmation of success came.
class ProbingInteraction : public test::ScriptedInteraction
{
public:
    // Set by information() and never reset, so one sighting of a visible password dialog during
    // any message keeps it true for the rest of the test.
    bool windowVisibleAtInformation = false;

    void information(const QString &text) override
    {
        // Scans every top-level widget, since the dialog is not reachable from the interaction
        // object; a TfrmTrocaSenha that exists but is hidden does not count.
        for (const QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<const TfrmTrocaSenha *>(widget) && widget->isVisible())
                windowVisibleAtInformation = true;
        // Forwarding keeps the message in the base record, which voluntaryChange compares through
        // ui.texts().
        ScriptedInteraction::information(text);
    }
};

// Reads the raw stored column for an exact id, so callers compare ciphers, not plain text;
// voluntaryChange always reads maria, whatever user the session was started with.
QString storedPassword(TdmPrincipal &dm, const QString &user)
{
    return SqlQuery(dm.connection(),
                    QStringLiteral("SELECT senha_usuario FROM tbl_usuario WHERE id_usuario = :p"))
        .bind(QStringLiteral("p"), user)
        .scalar()
        .toString();
}

} // namespace

// QtTest runs init before and cleanup after every test function and every data row, so each case
// starts on an empty folder with its own database.
class TestTrocaSenhaWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void ok_data();
    void ok();
    void fieldsMaskAndHoldAtMost25Characters_data();
    void fieldsMaskAndHoldAtMost25Characters();
    void cancelled_data();
    void cancelled();
    void voluntaryChange_data();
    void voluntaryChange();

private:
    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;
};

void TestTrocaSenhaWindow::init()
{
    m_folder = std::make_unique<test::TempDataFolder>();
    m_dm = m_folder->createDatabase();
    // Every case starts from the same known user and enciphered password.
    SqlQuery(m_dm->connection(),
             QStringLiteral("INSERT INTO tbl_usuario VALUES ('maria', 'MARIA', 'USUÁRIO', 0, :s)"))
        .bind(QStringLiteral("s"), encipherPassword(QStringLiteral("segredo")))
        .exec();
}

void TestTrocaSenhaWindow::cleanup()
{
    // Destroyed in reverse order of creation: the database first, then the folder it was created
    // in.
    m_dm.reset();
    m_folder.reset();
}

void TestTrocaSenhaWindow::ok_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("newPassword");
    const QString differ = QStringLiteral("A segunda senha não confere com a primeira.");
    const QString length = QStringLiteral(
        "A senha deve ter entre 5 e 25 caracteres e não pode começar ou terminar com espaços.");
    // "senha" against "sonha" differ; "senha" against "senha " also differ, so the two entries are
    // compared before any trimming.
    QTest::newRow("different") << QStringLiteral("senha") << QStringLiteral("sonha") << differ << QString();
    QTest::newRow("second with a trailing blank")
        << QStringLiteral("senha") << QStringLiteral("senha ") << differ << QString();
    // "abcd" has 4 characters, below the 5 allowed. "  abcd  " has 8 characters but still fails,
    // so the length is counted after the blanks are trimmed; "  senha  " trims to 5 and passes,
    // and newPassword() returns the trimmed "senha".
    QTest::newRow("four letters") << QStringLiteral("abcd") << QStringLiteral("abcd") << length << QString();
    QTest::newRow("four letters in blanks")
        << QStringLiteral("  abcd  ") << QStringLiteral("  abcd  ") << length << QString();
    QTest::newRow("five letters in blanks")
        << QStringLiteral("  senha  ") << QStringLiteral("  senha  ") << QString() << QStringLiteral("senha");
    // The field lowercases as it is typed, so "SENHA" is already "senha" when compared with the
    // second entry.
    QTest::newRow("typed in capitals")
        << QStringLiteral("SENHA") << QStringLiteral("senha") << QString() << QStringLiteral("senha");
}

void TestTrocaSenhaWindow::ok()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, error);
    QFETCH(QString, newPassword);

    test::ScriptedInteraction ui;
    TfrmTrocaSenha window(*m_dm, ui);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The dialog must open with focus in the new password field.
    QCOMPARE(window.focusWidget(), test::fieldNamed(&window, CampoNovaSenha));

    QTest::keyClicks(test::fieldNamed(&window, CampoNovaSenha), first);
    QTest::keyClicks(test::fieldNamed(&window, CampoRedigiteSenha), second);
    test::click(&window, QStringLiteral("OK"));

    if (error.isEmpty()) {
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(window.newPassword(), newPassword);
        // Nothing is stored yet, so nothing is said yet.
        QCOMPARE(ui.messages, Messages());
    } else {
        // On a refused entry the dialog stays open and moves focus to the second field, both for a
        // mismatch and for a bad length.
        QVERIFY(window.isVisible());
        QCOMPARE(ui.messages, (Messages{{QStringLiteral("error"), error}}));
        QCOMPARE(window.focusWidget(), test::fieldNamed(&window, CampoRedigiteSenha));
    }
}

void TestTrocaSenhaWindow::fieldsMaskAndHoldAtMost25Characters_data()
{
    QTest::addColumn<QString>("caption");
    QTest::newRow("new password") << CampoNovaSenha;
    QTest::newRow("typed again") << CampoRedigiteSenha;
}

void TestTrocaSenhaWindow::fieldsMaskAndHoldAtMost25Characters()
{
    QFETCH(QString, caption);
    test::ScriptedInteraction ui;
    TfrmTrocaSenha window(*m_dm, ui);
    window.show();
    QLineEdit *edit = test::fieldNamed(&window, caption);
    // 30 characters are typed: the field keeps the first 25, in lower case, and shows one asterisk
    // for each.
    QTest::keyClicks(edit, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"));
    QCOMPARE(edit->text(), QStringLiteral("abcdefghijklmnopqrstuvwxy"));
    QCOMPARE(edit->displayText(), QString(25, u'*'));
}

void TestTrocaSenhaWindow::cancelled_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancelar") << false;
    QTest::newRow("Esc") << true;
}

void TestTrocaSenhaWindow::cancelled()
{
    QFETCH(bool, escape);
    test::ScriptedInteraction ui;
    TfrmTrocaSenha window(*m_dm, ui);
    window.show();
    QTest::keyClicks(test::fieldNamed(&window, CampoNovaSenha), QStringLiteral("senha"));
    QTest::keyClicks(test::fieldNamed(&window, CampoRedigiteSenha), QStringLiteral("senha"));
    // Esc is sent to the second field, the last one typed into, and must reject the dialog just as
    // Cancelar does.
    if (escape)
        QTest::keyClick(test::fieldNamed(&window, CampoRedigiteSenha), Qt::Key_Escape);
    else
        test::click(&window, QStringLiteral("Cancelar"));
    // Either way the dialog is rejected and hidden, and no message is shown.
    QCOMPARE(window.result(), int(QDialog::Rejected));
    QVERIFY(!window.isVisible());
    QCOMPARE(ui.messages, Messages());
}

void TestTrocaSenhaWindow::voluntaryChange_data()
{
    QTest::addColumn<QString>("currentUser");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("OK") << QStringLiteral("maria") << true << true << QStringList{success};
    // A session started as "MARIA" still changes maria's stored password, while "fantasma" matches
    // no row: nothing is stored, runPasswordChange returns false and the not-found error is the
    // only message.
    QTest::newRow("user typed in capitals at log-in")
        << QStringLiteral("MARIA") << true << true << QStringList{success};
    QTest::newRow("Cancelar") << QStringLiteral("maria") << false << false << QStringList();
    QTest::newRow("user gone meanwhile")
        << QStringLiteral("fantasma") << true << false
        << QStringList{
               QStringLiteral("A senha não foi alterada: o usuário \"fantasma\" não foi encontrado.")};
}

void TestTrocaSenhaWindow::voluntaryChange()
{
    QFETCH(QString, currentUser);
    QFETCH(bool, confirm);
    QFETCH(bool, stored);
    QFETCH(QStringList, messages);

    // Only the session user decides whose password changes; maria is read before and after to see
    // whether her cipher moved.
    m_dm->iniciarSessao(currentUser, QStringLiteral("USUÁRIO"));
    const QString before = storedPassword(*m_dm, QStringLiteral("maria"));
    ProbingInteraction ui;
    bool sawWindow = false;
    // Registered before runPasswordChange opens its modal dialog; the callback fills and answers
    // it from inside that dialog's loop. Any other modal is closed so the test cannot hang, and
    // sawWindow reflects only the latest modal shown.
    test::whenModalShown([&](QWidget *modal) {
        auto *window = qobject_cast<TfrmTrocaSenha *>(modal);
        sawWindow = window != nullptr;
        if (!window) {
            if (modal)
                modal->close();
            return;
        }
        // "nova senha" has 10 characters and an inner blank, and it still passes the checks the ok
        // rows exercise.
        QTest::keyClicks(test::fieldNamed(window, CampoNovaSenha), QStringLiteral("nova senha"));
        QTest::keyClicks(test::fieldNamed(window, CampoRedigiteSenha), QStringLiteral("nova senha"));
        test::click(window, confirm ? QStringLiteral("OK") : QStringLiteral("Cancelar"));
    });

    QCOMPARE(runPasswordChange(*m_dm, ui, nullptr), stored);
    QVERIFY(sawWindow);
    QCOMPARE(ui.texts(), messages);
    // The success message must come only after the dialog is gone.
    QVERIFY(!ui.windowVisibleAtInformation);
    const QString after = storedPassword(*m_dm, QStringLiteral("maria"));
    // On success the stored value equals a fresh encipherPassword("nova senha"), so the cipher
    // gives the same output for the same input; otherwise maria keeps her old cipher.
    QCOMPARE(after, stored ? encipherPassword(QStringLiteral("nova senha")) : before);
}

QTEST_MAIN(TestTrocaSenhaWindow)
#include "tst_trocasenhawindow.moc"
