#include "fixtures.h"
#include "scriptedinteraction.h"
#include "session/sectorsettings.h"
#include "session/tdmprincipal.h"
#include "session/ui/tfrmsetor.h"
#include "windowlookup.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

using namespace kelm;

namespace
{

const QString saveQuestion = QStringLiteral("Deseja salvar as alterações?");

// Key by key with the character as the event's text, so accented letters arrive as typed.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

class TestSetorWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void showsTheStoredRow();
    void namesBecomeCapitalsWhileTyping_data();
    void namesBecomeCapitalsWhileTyping();
    void telephoneStoresDigitsOnly_data();
    void telephoneStoresDigitsOnly();
    void saveAndCancelFollowTheEditing_data();
    void saveAndCancelFollowTheEditing();
    void closingAfterEditingAsks_data();
    void closingAfterEditingAsks();
    void closingUneditedAsksNothing();
    void irWaiverIsSavedWithItsEvent();

private:
    SectorInfo stored() const { return SectorSettings(m_dm->connection()).read(); }
    QLineEdit *field(const QString &caption) const { return test::fieldNamed(m_window.get(), caption); }
    QAbstractButton *button(const QString &caption) const
    {
        return test::buttonNamed(m_window.get(), caption);
    }

    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;
    test::ScriptedInteraction m_ui;
    std::unique_ptr<TfrmSetor> m_window;
};

void TestSetorWindow::init()
{
    m_folder = std::make_unique<test::TempDataFolder>();
    m_dm = m_folder->createDatabase();
    SectorSettings(m_dm->connection())
        .write(
            {QStringLiteral("SETOR ANTIGO"), QStringLiteral("RUA VELHA, 1"), QStringLiteral("6132221111")});
    m_dm->iniciarSessao(QStringLiteral("maria"), QStringLiteral("ADMINISTRADOR"));
    m_ui.clear();
    m_window = std::make_unique<TfrmSetor>(*m_dm, m_ui);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestSetorWindow::cleanup()
{
    m_window.reset();
    m_dm.reset();
    m_folder.reset();
    m_ui.verifyAllUsed();
}

void TestSetorWindow::showsTheStoredRow()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Informações do Setor"));
    QCOMPARE(field(QStringLiteral("Nome do Setor"))->text(), QStringLiteral("SETOR ANTIGO"));
    QCOMPARE(field(QStringLiteral("Endereço do Setor"))->text(), QStringLiteral("RUA VELHA, 1"));
    QCOMPARE(field(QStringLiteral("Telefone do Setor"))->displayText(), QStringLiteral("(61) 3222-1111"));
}

void TestSetorWindow::namesBecomeCapitalsWhileTyping_data()
{
    QTest::addColumn<QString>("caption");
    QTest::newRow("name") << QStringLiteral("Nome do Setor");
    QTest::newRow("address") << QStringLiteral("Endereço do Setor");
}

void TestSetorWindow::namesBecomeCapitalsWhileTyping()
{
    QFETCH(QString, caption);
    QLineEdit *edit = field(caption);
    edit->setFocus();
    edit->selectAll();
    typeText(edit, QStringLiteral("divisão de finanças"));
    QCOMPARE(edit->text(), QStringLiteral("DIVISÃO DE FINANÇAS"));
    QCOMPARE(edit->maxLength(), 100);
}

void TestSetorWindow::telephoneStoresDigitsOnly_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("notice");
    const QString tooLong = QStringLiteral("O telefone tem no máximo 11 dígitos, com o DDD.");
    const QString notDigit = QStringLiteral("Digite só os números do telefone, com o DDD.");
    QTest::newRow("landline") << "9912345678"
                              << "(99) 1234-5678"
                              << "9912345678" << QString();
    QTest::newRow("mobile") << "61987654321"
                            << "(61) 98765-4321"
                            << "61987654321" << QString();
    QTest::newRow("punctuation typed along") << "(61) 98765-4321"
                                             << "(61) 98765-4321"
                                             << "61987654321" << QString();
    QTest::newRow("a twelfth digit is refused") << "619876543210"
                                                << "(61) 98765-4321"
                                                << "61987654321" << tooLong;
    QTest::newRow("a letter is refused") << "6132a221111"
                                         << "(61) 3222-1111"
                                         << "6132221111" << notDigit;
}

void TestSetorWindow::telephoneStoresDigitsOnly()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, digits);
    QFETCH(QString, notice);
    QLineEdit *phone = field(QStringLiteral("Telefone do Setor"));
    phone->setFocus();
    QTest::keyClick(phone, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(phone, Qt::Key_Delete);
    QCOMPARE(phone->text(), QString());
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    typeText(phone, typed);
    QCOMPARE(phone->displayText(), shown);
    if (notice.isEmpty())
        QVERIFY(!QToolTip::isVisible());
    else
        QCOMPARE(QToolTip::text(), notice);
    QTest::mouseClick(button(QStringLiteral("Salvar")), Qt::LeftButton);
    QCOMPARE(stored().telefone, digits);
    QCOMPARE(phone->displayText(), shown);

    // Shown again from the stored digits when the window opens.
    m_window = std::make_unique<TfrmSetor>(*m_dm, m_ui);
    QCOMPARE(field(QStringLiteral("Telefone do Setor"))->displayText(), shown);
}

void TestSetorWindow::saveAndCancelFollowTheEditing_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("Salvar") << QStringLiteral("Salvar") << QStringLiteral("SETOR NOVO")
                            << QStringList{
                                   QStringLiteral("maria | ALTERAÇÃO das Informações do Setor: SETOR NOVO "
                                                  "- campos: Nome (antes SETOR ANTIGO) ;")};
    QTest::newRow("Cancelar") << QStringLiteral("Cancelar") << QStringLiteral("SETOR ANTIGO")
                              << QStringList();
    QTest::newRow("Esc") << QStringLiteral("Esc") << QStringLiteral("SETOR ANTIGO") << QStringList();
    QTest::newRow("Ctrl+S") << QStringLiteral("Ctrl+S") << QStringLiteral("SETOR NOVO")
                            << QStringList{
                                   QStringLiteral("maria | ALTERAÇÃO das Informações do Setor: SETOR NOVO "
                                                  "- campos: Nome (antes SETOR ANTIGO) ;")};
}

void TestSetorWindow::saveAndCancelFollowTheEditing()
{
    QFETCH(QString, action);
    QFETCH(QString, storedName);
    QFETCH(QStringList, events);
    const QStringList before = test::auditRows(*m_dm);
    QAbstractButton *salvar = button(QStringLiteral("Salvar"));
    QAbstractButton *cancelar = button(QStringLiteral("Cancelar"));
    QVERIFY(!salvar->isEnabled());
    QVERIFY(!cancelar->isEnabled());
    QVERIFY(button(QStringLiteral("Fechar"))->isEnabled());

    QLineEdit *nome = field(QStringLiteral("Nome do Setor"));
    nome->setFocus();
    nome->selectAll();
    QTest::keyClicks(nome, QStringLiteral("setor novo"));
    QVERIFY(salvar->isEnabled());
    QVERIFY(cancelar->isEnabled());

    if (action == QStringLiteral("Esc")) {
        // Esc asks before it throws the typing away.
        m_ui.confirmAnswers = QQueue<bool>({true});
        QTest::keyClick(nome, Qt::Key_Escape);
        QCOMPARE(m_ui.texts(), QStringList{QStringLiteral("Descartar o que foi digitado e não foi salvo?")});
        m_ui.clear();
    } else if (action == QStringLiteral("Ctrl+S"))
        QTest::keySequence(nome, QKeySequence::Save);
    else
        QTest::mouseClick(button(action), Qt::LeftButton);

    QVERIFY(!salvar->isEnabled());
    QVERIFY(!cancelar->isEnabled());
    QCOMPARE(stored().nome, storedName);
    QCOMPARE(nome->text(), storedName);
    QVERIFY(m_ui.messages.isEmpty());
    QCOMPARE(test::auditRows(*m_dm).mid(before.size()), events);
}

void TestSetorWindow::closingAfterEditingAsks_data()
{
    QTest::addColumn<QString>("closeBy");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("storedName");
    QTest::newRow("Fechar, No") << QStringLiteral("Fechar") << false << QStringLiteral("SETOR ANTIGO");
    QTest::newRow("Fechar, Yes") << QStringLiteral("Fechar") << true << QStringLiteral("SETOR NOVO");
    QTest::newRow("title bar, No") << QStringLiteral("close") << false << QStringLiteral("SETOR ANTIGO");
    QTest::newRow("title bar, Yes") << QStringLiteral("close") << true << QStringLiteral("SETOR NOVO");
}

void TestSetorWindow::closingAfterEditingAsks()
{
    QFETCH(QString, closeBy);
    QFETCH(bool, answer);
    QFETCH(QString, storedName);
    QLineEdit *nome = field(QStringLiteral("Nome do Setor"));
    nome->setFocus();
    nome->selectAll();
    QTest::keyClicks(nome, QStringLiteral("setor novo"));

    m_ui.confirmAnswers.enqueue(answer);
    if (closeBy == QStringLiteral("Fechar"))
        QTest::mouseClick(button(QStringLiteral("Fechar")), Qt::LeftButton);
    else
        m_window->close();

    QCOMPARE(m_ui.messages,
             (QList<test::ScriptedInteraction::Message>{{QStringLiteral("confirm"), saveQuestion}}));
    QVERIFY(!m_window->isVisible());
    QCOMPARE(stored().nome, storedName);
    QCOMPARE(stored().endereco, QStringLiteral("RUA VELHA, 1"));
}

void TestSetorWindow::closingUneditedAsksNothing()
{
    QTest::mouseClick(button(QStringLiteral("Fechar")), Qt::LeftButton);
    QVERIFY(!m_window->isVisible());
    QVERIFY(m_ui.messages.isEmpty());
}

// The IR of R$ 10,00 or less, off on a new database, is switched on here and read by the
// sheet calculation.
void TestSetorWindow::irWaiverIsSavedWithItsEvent()
{
    auto *dispensa = m_window->findChild<QCheckBox *>();
    QVERIFY(dispensa);
    QCOMPARE(dispensa->text(), QStringLiteral("Dispensar retenção de IR até R$ 10,00"));
    QVERIFY(!dispensa->isChecked());
    QVERIFY(!SectorSettings(m_dm->connection()).dispensaIrAte10());
    QTest::mouseClick(dispensa, Qt::LeftButton);
    QVERIFY(button(QStringLiteral("Salvar"))->isEnabled());
    QTest::mouseClick(button(QStringLiteral("Salvar")), Qt::LeftButton);
    QVERIFY(SectorSettings(m_dm->connection()).dispensaIrAte10());
    QVERIFY(test::auditRows(*m_dm).contains(QStringLiteral(
        "maria | ALTERAÇÃO das Informações do Setor: Dispensar retenção de IR até R$ 10,00: sim ;")));
    QVERIFY(m_ui.messages.isEmpty());
}

QTEST_MAIN(TestSetorWindow)
#include "tst_setorwindow.moc"
