/*
 * Tests the TfrmValidaRh modal window, which shows the switch kept by DbRhSwitch as a check box
 * and writes it on Salvar. open() stores the starting value before building the window, so the
 * window reads it when created. Saving flips the stored switch, changes the flag m_dm reports and
 * appends one audit row naming the session user. It also shows a plain message, and the window
 * stays open. Fechar leaves all of these untouched.
 */
#include "fixtures.h"
#include "scriptedinteraction.h"
#include "session/dbrhswitch.h"
#include "session/tdmprincipal.h"
#include "session/ui/tfrmvalidarh.h"
#include "windowlookup.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

using namespace kelm;

namespace
{

// Caption of the check box, used to find it among the window's buttons.
const QString impedir = QStringLiteral("Impedir validação no banco de dados RH");

} // namespace

class TestValidaRhWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void showsTheStoredSwitch_data();
    void showsTheStoredSwitch();
    void saveWritesAndRefreshesTheFlag_data();
    void saveWritesAndRefreshesTheFlag();
    void closeWithoutSavingChangesNothing();

private:
    void open(bool stored)
    {
        // Must come before construction, which reads the stored switch.
        DbRhSwitch(*m_dm).save(stored);
        m_window = std::make_unique<TfrmValidaRh>(*m_dm, m_ui);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;
    test::ScriptedInteraction m_ui;
    std::unique_ptr<TfrmValidaRh> m_window;
};

void TestValidaRhWindow::init()
{
    m_folder = std::make_unique<test::TempDataFolder>();
    m_dm = m_folder->createDatabase();
    // The session user is what the expected audit rows name as "maria".
    m_dm->iniciarSessao(QStringLiteral("maria"), QStringLiteral("ADMINISTRADOR"));
    // m_ui lives across tests on this reused object, so both its messages and its queued answers
    // are reset.
    m_ui.clear();
    m_ui.confirmAnswers.clear();
}

void TestValidaRhWindow::cleanup()
{
    m_window.reset();
    m_dm.reset();
    m_folder.reset();
}

void TestValidaRhWindow::showsTheStoredSwitch_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

void TestValidaRhWindow::showsTheStoredSwitch()
{
    QFETCH(bool, stored);
    open(stored);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Validação da Pessoa no RH"));
    QVERIFY(m_window->isModal());
    QCOMPARE(test::buttonNamed(m_window.get(), impedir)->isChecked(), stored);
}

void TestValidaRhWindow::saveWritesAndRefreshesTheFlag_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("event");
    // The box says "Impedir validação": ticking it turns the check against the HR database off.
    QTest::newRow("turn the check off")
        << false << QStringLiteral("maria | ALTERAÇÃO da Validação da Pessoa no RH: desativada ;");
    QTest::newRow("turn the check on")
        << true << QStringLiteral("maria | ALTERAÇÃO da Validação da Pessoa no RH: ativada ;");
}

void TestValidaRhWindow::saveWritesAndRefreshesTheFlag()
{
    QFETCH(bool, stored);
    QFETCH(QString, event);
    open(stored);
    // Only rows added after this point are compared, so rows already present do not count.
    const QStringList before = test::auditRows(*m_dm);
    QTest::mouseClick(test::buttonNamed(m_window.get(), impedir), Qt::LeftButton);
    QTest::mouseClick(test::buttonNamed(m_window.get(), QStringLiteral("Salvar")), Qt::LeftButton);

    QCOMPARE(m_ui.messages,
             (QList<test::ScriptedInteraction::Message>{
                 {QStringLiteral("plain"), QStringLiteral("REGISTRO FOI SALVO COM SUCESSO!")}}));
    QCOMPARE(DbRhSwitch(*m_dm).read(), !stored);
    // Both the stored value and the flag m_dm reports move to the ticked state after Salvar.
    QCOMPARE(m_dm->impedirValidacaoDbRh(), !stored);
    QCOMPARE(test::auditRows(*m_dm).mid(before.size()), QStringList{event});
    // The window stays open for further changes.
    QVERIFY(m_window->isVisible());
}

void TestValidaRhWindow::closeWithoutSavingChangesNothing()
{
    open(false);
    const QStringList before = test::auditRows(*m_dm);
    // The box is ticked but never saved.
    QTest::mouseClick(test::buttonNamed(m_window.get(), impedir), Qt::LeftButton);
    QTest::mouseClick(test::buttonNamed(m_window.get(), QStringLiteral("Fechar")), Qt::LeftButton);
    QVERIFY(!m_window->isVisible());
    QCOMPARE(DbRhSwitch(*m_dm).read(), false);
    QCOMPARE(m_dm->impedirValidacaoDbRh(), false);
    QVERIFY(m_ui.messages.isEmpty());
    // No audit row is written either.
    QCOMPARE(test::auditRows(*m_dm), before);
}

QTEST_MAIN(TestValidaRhWindow)
#include "tst_validarhwindow.moc"
