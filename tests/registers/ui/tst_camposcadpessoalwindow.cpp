// The personnel window's fields take no more than the register's table lets a person type.
#include "common/registertypes.h"
#include "fixtures.h"
#include "hr/hrdirectory.h"
#include "registers/camposcadpessoal.h"
#include "registers/sqlcadpessoal.h"
#include "registers/ui/tfrmcadpessoal.h"
#include "scriptedinteraction.h"
#include "session/tdmprincipal.h"
#include "windowlookup.h"

#include <QTableView>
#include <QTest>

using namespace kelm;
using namespace Qt::StringLiterals;

// All rows share one window, opened in initTestCase, because each row only reads field limits.
class TstCamposCadPessoalWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void fieldsTakeTheTypedWidth_data();
    void fieldsTakeTheTypedWidth();
    void storedLongerValueKeptWhole();

private:
    std::unique_ptr<test::TempDataFolder> m_pasta;
    std::unique_ptr<TdmPrincipal> m_dm;
    std::unique_ptr<LocalHrDirectory> m_rh;
    test::ScriptedInteraction m_ui;
    std::unique_ptr<TfrmCadPessoal> m_janela;
};

// Runs once for all rows. No test here changes the shared window's data, so per-row setup is not
// needed.
void TstCamposCadPessoalWindow::initTestCase()
{
    m_pasta = std::make_unique<test::TempDataFolder>();
    m_dm = m_pasta->createDatabase();
    m_dm->iniciarSessao(u"maria"_s, u"USUÁRIO"_s);
    m_rh = std::make_unique<LocalHrDirectory>(m_dm->connection());
    m_janela = std::make_unique<TfrmCadPessoal>(*m_dm, *m_rh, m_ui);
    m_janela->show();
}

void TstCamposCadPessoalWindow::cleanupTestCase()
{
    // The window goes first because it refers to the data module and the HR directory; the folder
    // holding the database goes last.
    m_janela.reset();
    m_rh.reset();
    m_dm.reset();
    m_pasta.reset();
}

void TstCamposCadPessoalWindow::fieldsTakeTheTypedWidth_data()
{
    QTest::addColumn<QString>("legenda");
    // The number of characters a user may type into the field with that caption.
    QTest::addColumn<int>("largura");

    QTest::newRow("name") << CampoNome << 150;
    QTest::newRow("registration") << CampoMatricula << 20;
    QTest::newRow("RG") << CampoRg << 15;
    QTest::newRow("issuer") << CampoOrgaoRg << 20;
    QTest::newRow("INSS number") << CampoNumeroInss << 11;
    QTest::newRow("dependants") << CampoDependentes << 5;
    QTest::newRow("meal allowance") << CampoAuxilioAlimentacao << 20;
    QTest::newRow("e-mail") << CampoEmail << 100;
    QTest::newRow("street") << CampoEndereco << 30;
    QTest::newRow("number") << CampoNumero << 5;
    QTest::newRow("complement") << CampoComplemento << 15;
    QTest::newRow("district") << CampoBairro << 15;
    QTest::newRow("city") << CampoCidade << 20;
    // Two digits are typed although the column holds three.
    QTest::newRow("area code") << CampoDdd << 2;
    QTest::newRow("phone") << CampoTelefone << 9;
    QTest::newRow("mobile area code") << CampoDddCelular << 2;
    QTest::newRow("mobile") << CampoCelular << 10;
    QTest::newRow("bank") << CampoBanco << 3;
    QTest::newRow("branch") << CampoAgencia << 5;
    QTest::newRow("account") << CampoConta << 12;
    // One character typed, stored followed by a space.
    QTest::newRow("check digit") << CampoDac << 1;
}

void TstCamposCadPessoalWindow::fieldsTakeTheTypedWidth()
{
    QFETCH(QString, legenda);
    QFETCH(int, largura);

    const CampoPessoal *daTabela = nullptr;
    // Linear search of the table definition by caption. If two entries shared a caption the last
    // would win; a caption with no entry fails at the verify below.
    for (const CampoPessoal *campo : CadPessoal::todos()) {
        if (campo->legenda == legenda)
            daTabela = campo;
    }
    QVERIFY(daTabela);
    // The definition's typed width and the widget's maxLength must both equal the row's value, so
    // the form and the table cannot drift apart.
    QCOMPARE(daTabela->larguraDigitada(), largura);

    QLineEdit *campo = test::fieldNamed(m_janela.get(), legenda);
    QVERIFY2(campo, qPrintable(legenda));
    QCOMPARE(campo->maxLength(), largura);
}

// An old record's three-digit area code is shown whole, though two digits are typed today: a
// field cut to what is typed would hand "03" to the save unnoticed.
void TstCamposCadPessoalWindow::storedLongerValueKeptWhole()
{
    // Written straight to the table, bypassing the window, so it can carry a three-digit area code
    // the form would not let anyone type.
    Pessoa antiga;
    antiga.cpf = u"52998224725"_s; // 529.982.247-25, check digits worked by hand
    antiga.nome = u"JOSE ANTIGO"_s;
    antiga.tipoCadastro = TipoCadastro::Estagiario;
    antiga.rg = u"123"_s;
    antiga.orgaoRg = u"SSP"_s;
    antiga.ddd = u"031"_s;
    antiga.banco = u"756"_s;
    antiga.agencia = u"00001"_s;
    antiga.conta = u"000000000002"_s;
    // Stored with a trailing space, the form a one-character check digit is kept in.
    antiga.dvConta = u"3 "_s;
    antiga.formaPagamento = u"03"_s;
    inserirPessoa(m_dm->connection(), antiga);

    // A new window is opened after the insert, so its list is read with this row present.
    TfrmCadPessoal janela(*m_dm, *m_rh, m_ui);
    janela.show();
    auto *tabela = janela.findChild<QTableView *>();
    QVERIFY(tabela);
    const auto encontrados = tabela->model()->match(tabela->model()->index(0, 0), Qt::DisplayRole,
                                                    antiga.nome, 1, Qt::MatchExactly);
    QVERIFY(!encontrados.isEmpty());
    tabela->setCurrentIndex(encontrados.first());
    // Return on the selected row opens it on the edit page.
    QTest::keyClick(tabela, Qt::Key_Return);

    QLineEdit *ddd = test::fieldNamed(&janela, CampoDdd);
    QVERIFY(ddd);
    // QLineEdit::setText truncates to maxLength, so a limit of 2 would have shown "03". A blank
    // form limits the field to 2, so the limit here is raised to fit the loaded value.
    QCOMPARE(ddd->text(), u"031"_s);

    // What the window reads back for the save is the field's text: the whole stored code.
    QVERIFY(ddd->maxLength() >= 3);
}

QTEST_MAIN(TstCamposCadPessoalWindow)
#include "tst_camposcadpessoalwindow.moc"
