#include "../pagamentosfixture.h"
#include "fixtures.h"
#include "reports/ui/relatoriosdialogs.h"
#include "scriptedinteraction.h"
#include "windowlookup.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace kelm;
using namespace kelm::test::pagamentos;

namespace
{

using Messages = QList<test::ScriptedInteraction::Message>;

const QString Ana = QStringLiteral("11144477735");
const QString AnoInvalido = QStringLiteral("O Ano digitado é inválido.");

} // namespace

class TestRelatoriosDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cpfAndYearChecks_data();
    void cpfAndYearChecks();
    void cpfAndYearPrint_data();
    void cpfAndYearPrint();
    void statementsForAllStayOpen();
    void projectDialog();
    void referenceYear();
    void cancelPrintsNothing();

private:
    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;
    qint64 m_projeto = 0;
};

// Ana paid in March 2010 on a sheet of project ALFA, her item planned for March too.
void TestRelatoriosDialogs::init()
{
    m_folder = std::make_unique<test::TempDataFolder>();
    m_dm = m_folder->createDatabase();
    addPerson(*m_dm, Ana, QStringLiteral("ANA LIMA"), QStringLiteral("12345678901"));
    m_projeto = addProject(*m_dm, QStringLiteral("PROJETO ALFA"));
    const qint64 folha = addSheet(*m_dm, true, QStringLiteral("2010-03-10 00:00:00"),
                                  {{QStringLiteral("periodo_folha"), QStringLiteral("MARÇO/2010")}});
    linkProject(*m_dm, folha, m_projeto);
    addItem(*m_dm, folha, Ana, QStringLiteral("AUTÔNOMO"),
            {{QStringLiteral("salbruto_itemfolha"), QStringLiteral("100,00")}},
            {{QStringLiteral("dtprevpag_itemfolha"), QStringLiteral("2010-03-01 00:00:00")}});
}

void TestRelatoriosDialogs::cpfAndYearChecks_data()
{
    QTest::addColumn<QString>("cpf");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("message");
    const QString cpfInvalido = QStringLiteral("O CPf digitado é inválido!");
    QTest::newRow("empty CPF") << ""
                               << "2010"
                               << "CPF:" << cpfInvalido;
    QTest::newRow("wrong check digit") << "11144477736"
                                       << "2010"
                                       << "CPF:" << cpfInvalido;
    QTest::newRow("empty year") << Ana << ""
                                << "Ano Base:" << AnoInvalido;
    QTest::newRow("year zero") << Ana << "0000"
                               << "Ano Base:" << AnoInvalido;
}

void TestRelatoriosDialogs::cpfAndYearChecks()
{
    QFETCH(QString, cpf);
    QFETCH(QString, year);
    QFETCH(QString, focus);
    QFETCH(QString, message);
    test::ScriptedInteraction ui;
    TfrmParametrosCpfAno dialog(*m_dm, ui, TfrmParametrosCpfAno::Relatorio::RendimentosCpf);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Forneça os parâmetros"));
    auto *cpfField = test::fieldNamed(&dialog, QStringLiteral("CPF:"));
    auto *yearField = test::fieldNamed(&dialog, QStringLiteral("Ano Base:"));
    QVERIFY(cpfField && yearField);
    QTest::keyClicks(cpfField, cpf);
    QTest::keyClicks(yearField, year);
    test::click(&dialog, QStringLiteral("OK"));
    QCOMPARE(ui.messages, (Messages{{QStringLiteral("error"), message}}));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.focusWidget(), test::fieldNamed(&dialog, focus));
    QCOMPARE(ui.previews, 0);
}

void TestRelatoriosDialogs::cpfAndYearPrint_data()
{
    QTest::addColumn<int>("relatorio");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("message"); // empty: previewed
    const int rendimentos = int(TfrmParametrosCpfAno::Relatorio::RendimentosCpf);
    const int pagamentos = int(TfrmParametrosCpfAno::Relatorio::PagamentosCpf);
    const QString semRegistros = QStringLiteral("Não existem registros para este CPF no Ano informado.");
    QTest::newRow("statement") << rendimentos << "2010"
                               << "";
    QTest::newRow("payments") << pagamentos << "2010"
                              << "";
    QTest::newRow("statement, no payments") << rendimentos << "2011" << semRegistros;
    QTest::newRow("payments, no payments") << pagamentos << "2011" << semRegistros;
}

void TestRelatoriosDialogs::cpfAndYearPrint()
{
    QFETCH(int, relatorio);
    QFETCH(QString, year);
    QFETCH(QString, message);
    test::ScriptedInteraction ui;
    TfrmParametrosCpfAno dialog(*m_dm, ui, TfrmParametrosCpfAno::Relatorio(relatorio));
    dialog.show();
    // Typed into the mask: the dots and the dash are the mask's own.
    QTest::keyClicks(test::fieldNamed(&dialog, QStringLiteral("CPF:")), Ana);
    QCOMPARE(test::fieldNamed(&dialog, QStringLiteral("CPF:"))->text(), QStringLiteral("111.444.777-35"));
    QTest::keyClicks(test::fieldNamed(&dialog, QStringLiteral("Ano Base:")), year);
    test::click(&dialog, QStringLiteral("OK"));
    // The dialog closes before printing, whether or not there is something to print.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(ui.previews, message.isEmpty() ? 1 : 0);
    QCOMPARE(ui.messages, (message.isEmpty() ? Messages{} : Messages{{QStringLiteral("error"), message}}));
}

void TestRelatoriosDialogs::statementsForAllStayOpen()
{
    test::ScriptedInteraction ui;
    TfrmComprovanteIr dialog(*m_dm, ui);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Comprovante para Imposto de Renda"));
    auto *year = test::fieldNamed<QComboBox>(&dialog, QStringLiteral("Ano Base :"));
    QVERIFY(year && year->isEditable());
    QCOMPARE(year->currentText(), QString());
    const int anos = QDate::currentDate().year() - 2002 + 1;
    QCOMPARE(year->count(), anos);
    QCOMPARE(year->itemText(0), QStringLiteral("2002"));
    QCOMPARE(year->itemText(year->count() - 1), QString::number(QDate::currentDate().year()));

    year->setEditText(QStringLiteral("2010"));
    test::click(&dialog, QStringLiteral("OK"));
    // A typed year, confirmed with Enter (OK is the default button), prints without
    // joining the list.
    year->setFocus();
    year->setEditText(QString());
    QTest::keyClicks(year, QStringLiteral("2011"));
    QTest::keyClick(year, Qt::Key_Return);
    QCOMPARE(year->count(), anos);
    QCOMPARE(ui.previews, 1);
    QCOMPARE(ui.messages, (Messages{{QStringLiteral("error"),
                                     QStringLiteral("Não existem registros para este Ano Base.")}}));
    QVERIFY(dialog.isVisible());
    test::click(&dialog, QStringLiteral("Cancelar"));
    QVERIFY(!dialog.isVisible());
}

void TestRelatoriosDialogs::projectDialog()
{
    test::ScriptedInteraction ui;
    TfrmFolhasProjeto dialog(*m_dm, ui);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Folhas por Projeto"));
    auto *projeto = test::fieldNamed<QComboBox>(&dialog, QStringLiteral("Nome do Projeto"));
    auto *codigo = test::fieldNamed(&dialog, QStringLiteral("Código"));
    auto *ano = test::fieldNamed(&dialog, QStringLiteral("Ano Base"));
    QVERIFY(projeto && codigo && ano);
    QVERIFY(codigo->isReadOnly());

    // A bad year first, then no project chosen: both keep the dialog open.
    QTest::keyClicks(ano, QStringLiteral("20"));
    test::click(&dialog, QStringLiteral("OK"));
    QCOMPARE(dialog.focusWidget(), ano);
    ano->clear();
    QTest::keyClicks(ano, QStringLiteral("2010"));
    test::click(&dialog, QStringLiteral("OK"));
    QCOMPARE(ui.messages, (Messages{{QStringLiteral("error"), AnoInvalido},
                                    {QStringLiteral("plain"), QStringLiteral("Projeto inexistente.")}}));
    QVERIFY(dialog.isVisible());

    projeto->setCurrentIndex(projeto->findText(QStringLiteral("PROJETO ALFA")));
    QCOMPARE(codigo->text(), QString::number(m_projeto));
    ui.clear();
    test::click(&dialog, QStringLiteral("OK"));
    QVERIFY(ui.messages.isEmpty());
    QCOMPARE(ui.previews, 1);
    QVERIFY(!dialog.isVisible());
}

void TestRelatoriosDialogs::referenceYear()
{
    test::ScriptedInteraction ui;
    TfrmParametrosAno dialog(*m_dm, ui);
    dialog.show();
    auto *ano = test::fieldNamed(&dialog, QStringLiteral("Ano de referência"));
    QVERIFY(ano);
    QCOMPARE(ano->maxLength(), 4);
    test::click(&dialog, QStringLiteral("OK"));
    QCOMPARE(ui.messages, (Messages{{QStringLiteral("error"), AnoInvalido}}));
    QCOMPARE(dialog.focusWidget(), ano);
    QVERIFY(dialog.isVisible());

    QTest::keyClicks(ano, QStringLiteral("2010"));
    test::click(&dialog, QStringLiteral("OK"));
    QCOMPARE(ui.previews, 1);
    QVERIFY(!dialog.isVisible());
}

void TestRelatoriosDialogs::cancelPrintsNothing()
{
    test::ScriptedInteraction ui;
    TfrmParametrosCpfAno cpfAno(*m_dm, ui, TfrmParametrosCpfAno::Relatorio::PagamentosCpf);
    TfrmFolhasProjeto projeto(*m_dm, ui);
    TfrmParametrosAno ano(*m_dm, ui);
    for (QDialog *dialog : std::initializer_list<QDialog *>{&cpfAno, &projeto, &ano}) {
        dialog->show();
        // Esc cancels without checking the empty fields.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
    }
    QVERIFY(ui.messages.isEmpty());
    QCOMPARE(ui.previews, 0);
}

QTEST_MAIN(TestRelatoriosDialogs)
#include "tst_relatoriosdialogs.moc"
