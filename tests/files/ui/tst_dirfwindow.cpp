#include "../dirffixture.h"
#include "files/dirfgeracao.h"
#include "files/ui/tfrmdirf.h"
#include "fixtures.h"
#include "scriptedinteraction.h"
#include "windowlookup.h"

#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace kelm;

class TstDirfWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void yearsFrom2002ToTheDatabaseYear();
    void generatesBothFilesFromTheWindow();
};

void TstDirfWindow::yearsFrom2002ToTheDatabaseYear()
{
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    dm->database().pinClock(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    test::ScriptedInteraction ui;
    TfrmDirf window(*dm, ui);
    auto *year = test::fieldNamed<QComboBox>(&window, QStringLiteral("Ano de referência:"));
    QVERIFY(year);
    QCOMPARE(year->itemText(0), QStringLiteral("2002"));
    QCOMPARE(year->itemText(year->count() - 1), QStringLiteral("2026"));
    // A year outside the list can still be typed.
    QVERIFY(year->isEditable());
}

void TstDirfWindow::generatesBothFilesFromTheWindow()
{
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    test::DirfFixture(*dm).amostra();
    QTemporaryDir out;
    test::ScriptedInteraction ui;
    ui.fileAnswers.enqueue(out.filePath(QStringLiteral("dirf.txt")));
    TfrmDirf window(*dm, ui);
    window.show();
    auto *year = test::fieldNamed<QComboBox>(&window, QStringLiteral("Ano de referência:"));
    year->setEditText(QStringLiteral("2010"));
    test::click(&window, QStringLiteral("Gerar Arquivo"));
    QCOMPARE(
        ui.texts(),
        QStringList{
            DirfTextos::Sucesso +
            QStringLiteral("\r\rArquivos gravados:\r%1\r%2")
                .arg(out.filePath(QStringLiteral("DIRF_RendimentoTributavel_SETOR DE PAGAMENTO_2010.TXT")),
                     out.filePath(QStringLiteral("DIRF_RendimentoIsento_SETOR DE PAGAMENTO_2010.TXT")))});
    QCOMPARE(ui.writtenFiles.size(), 1);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 2);
}

QTEST_MAIN(TstDirfWindow)
#include "tst_dirfwindow.moc"
