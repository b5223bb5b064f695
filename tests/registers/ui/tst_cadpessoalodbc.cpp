// The personnel window filled from the HR database the way production reaches it: ODBC to a
// real server (PostgreSQL here, through psqlODBC), with blank-padded CHAR columns.
#include "../tst_cadpessoal_dados.h"
#include "common/registertypes.h"
#include "fixtures.h"
#include "hr/tdmrh.h"
#include "pghrdatabase.h"
#include "registers/ui/tfrmcadpessoal.h"
#include "scriptedinteraction.h"
#include "session/tdmprincipal.h"
#include "util/bankdigits.h"
#include "windowlookup.h"

#include <QComboBox>
#include <QTest>

using namespace kelm;
using namespace Qt::StringLiterals;

// The suite reaches HR over ODBC. Both tests share one skip reason, which initTestCase works out
// once.
class TstCadPessoalOdbc : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void newPersonFilledFromHrServer();
    void unreachableServerStopsTheCpfEntry();

private:
    // Empty when ODBC preparation succeeded; otherwise it holds the text each test passes to
    // QSKIP.
    QString m_skip;
};

void TstCadPessoalOdbc::initTestCase()
{
    // Runs once, before any test, so the driver and server are probed only one time.
    m_skip = test::preparePgOdbc();
}

void TstCadPessoalOdbc::newPersonFilledFromHrServer()
{
    if (!m_skip.isEmpty())
        QSKIP(qPrintable(m_skip));
    // Owns the HR rows on the server for this test; the window reaches them only through TdmRH.
    test::PgHrDatabase hr;
    const QString cpf = test::cpfValido(u"390533447"_s);
    // The account is stored in HR with its check digit appended, and the fill is expected to split
    // it again: "12345" goes to the account field and conta.right(1) to the check digit field.
    const QString conta = u"12345"_s + DvContaBB(u"12345"_s);
    hr.insertServidor(cpf, u"JOÃO SERVIDOR"_s, u"00123456"_s, 1, 12, conta, 7,
                      test::pisValido(u"1250000000"_s));

    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    dm->iniciarSessao(u"maria"_s, u"USUÁRIO"_s);
    // The verify confirms TdmRH took the server route from these settings, so the field checks
    // below really exercise the ODBC path.
    TdmRH rh(hr.settings(), dm->database());
    QVERIFY(rh.usaServidorRh());
    test::ScriptedInteraction ui;
    TfrmCadPessoal window(*dm, rh, ui);
    window.show();

    test::click(&window, u"Adicionar"_s);
    QTest::keyClicks(test::fieldNamed(&window, CampoCpf), cpf);
    // Typing the eleventh CPF digit runs the HR lookup; a found person must raise no message at
    // all.
    QCOMPARE(ui.texts(), QStringList());
    // CHAR columns arrive blank-padded from the server; the fill trims them.
    QCOMPARE(test::fieldNamed(&window, CampoNome)->text(), u"JOÃO SERVIDOR"_s);
    QCOMPARE(test::fieldNamed<QComboBox>(&window, CampoTipoCadastro)->currentText(),
             TipoCadastro::ServidorSemInssComIr);
    QCOMPARE(test::fieldNamed(&window, CampoMatricula)->text(), u"00123456"_s);
    // HR holds bank 1 and agency 12 as numbers, and the window shows them zero-padded to three
    // digits: "001" and "012".
    QCOMPARE(test::fieldNamed(&window, CampoBanco)->text(), u"001"_s);
    QCOMPARE(test::fieldNamed(&window, CampoAgencia)->text(), u"012"_s);
    QCOMPARE(test::fieldNamed(&window, CampoConta)->text(), u"12345"_s);
    QCOMPARE(test::fieldNamed(&window, CampoDac)->text(), conta.right(1));
}

void TstCadPessoalOdbc::unreachableServerStopsTheCpfEntry()
{
    if (!m_skip.isEmpty())
        QSKIP(qPrintable(m_skip));
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    // Valid settings for a real server, with only the port broken. The failure therefore comes
    // from connecting, not from bad credentials or a bad name.
    RhSettings settings = test::pgRhSettings(u"db_ab"_s);
    settings.porta = 1; // nothing listens there
    TdmRH rh(settings, dm->database());
    test::ScriptedInteraction ui;
    TfrmCadPessoal window(*dm, rh, ui);
    window.show();

    test::click(&window, u"Adicionar"_s);
    QTest::keyClicks(test::fieldNamed(&window, CampoCpf), test::cpfValido(u"390533447"_s));
    // A connection failure must surface as exactly one error message and leave the name blank, so
    // no half-filled person can be saved.
    QCOMPARE(ui.messages.size(), 1);
    QCOMPARE(ui.messages.first().kind, u"error"_s);
    QVERIFY(test::fieldNamed(&window, CampoNome)->text().isEmpty());
}

QTEST_MAIN(TstCadPessoalOdbc)
#include "tst_cadpessoalodbc.moc"
