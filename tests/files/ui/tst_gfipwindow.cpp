#include "../gfipfixture.h"
#include "files/ui/tfrmgfip.h"
#include "fixtures.h"
#include "scriptedinteraction.h"
#include "windowlookup.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

using namespace kelm;

class TestGfipWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void yearList();
    void invalidPeriodKeepsDialogOpen_data();
    void invalidPeriodKeepsDialogOpen();
    void cancel();
    void generatesFileThenReport();

private:
    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;
};

void TestGfipWindow::init()
{
    m_folder = std::make_unique<test::TempDataFolder>();
    m_dm = m_folder->createDatabase();
    test::gfip::populate(*m_dm);
}

void TestGfipWindow::yearList()
{
    test::ScriptedInteraction ui;
    TfrmGfip window(*m_dm, ui);
    QCOMPARE(window.windowTitle(), QStringLiteral("Informe a competência para a GFIP"));
    auto *ano = test::fieldNamed<QComboBox>(&window, QStringLiteral("Ano"));
    auto *mes = test::fieldNamed<QComboBox>(&window, QStringLiteral("Mês"));
    QVERIFY(ano && mes);
    QVERIFY(ano->isEditable());
    QCOMPARE(ano->itemText(0), QStringLiteral("2002"));
    QCOMPARE(ano->itemText(ano->count() - 1), QString::number(QDate::currentDate().year()));
    QCOMPARE(mes->count(), 12);
    QCOMPARE(mes->itemText(2), QStringLiteral("março"));
}

void TestGfipWindow::invalidPeriodKeepsDialogOpen_data()
{
    QTest::addColumn<QString>("year");
    QTest::newRow("text") << "20x0";
    QTest::newRow("empty") << "";
    QTest::newRow("year zero") << "0";
}

void TestGfipWindow::invalidPeriodKeepsDialogOpen()
{
    QFETCH(QString, year);
    test::ScriptedInteraction ui;
    TfrmGfip window(*m_dm, ui);
    window.show();
    test::fieldNamed<QComboBox>(&window, QStringLiteral("Ano"))->setEditText(year);
    test::click(&window, QStringLiteral("Gerar Arquivo"));
    QCOMPARE(ui.messages,
             (QList<test::ScriptedInteraction::Message>{
                 {QStringLiteral("error"), QStringLiteral("Período de competência inválido.")}}));
    QVERIFY(window.isVisible());
    QCOMPARE(ui.previews, 0);
}

void TestGfipWindow::cancel()
{
    test::ScriptedInteraction ui;
    TfrmGfip window(*m_dm, ui);
    window.show();
    test::click(&window, QStringLiteral("Cancelar"));
    QCOMPARE(window.result(), int(QDialog::Rejected));
    QCOMPARE(ui.messages, (QList<test::ScriptedInteraction::Message>{
                              {QStringLiteral("error"),
                               QStringLiteral("Gravação de arquivos GFIP cancelada pelo usuário.")}}));
}

void TestGfipWindow::generatesFileThenReport()
{
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("GFIP-3-2010.TXT"));
    test::ScriptedInteraction ui;
    ui.fileAnswers.enqueue(path);
    TfrmGfip window(*m_dm, ui);
    window.show();
    test::fieldNamed<QComboBox>(&window, QStringLiteral("Mês"))->setCurrentIndex(2);
    test::fieldNamed<QComboBox>(&window, QStringLiteral("Ano"))->setEditText(QStringLiteral("2010"));
    test::click(&window, QStringLiteral("Gerar Arquivo"));
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QVERIFY(ui.messages.isEmpty());
    QVERIFY(QFile::exists(path));
    QCOMPARE(ui.previews, 1);
}

QTEST_MAIN(TestGfipWindow)
#include "tst_gfipwindow.moc"
