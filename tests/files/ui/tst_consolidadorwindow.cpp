#include "../tst_consolidadorfixture.h"
#include "files/consolidador.h"
#include "files/ui/tfrmconsolidador.h"
#include "windowlookup.h"

#include <QDir>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace kelm;

class TstConsolidadorWindow : public QObject, private test::ConsolidadorFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void listsSheetsByProjectAndExports();
    void fecharGivesTheCommandsBack();
};

void TstConsolidadorWindow::listsSheetsByProjectAndExports()
{
    const int folha = insertSheet(QStringLiteral("BOLSAS DE MARÇO"), 1, {11, 12});
    insertPlainItems(folha, 3);
    TfrmConsolidador window(*m_dm, m_ui);
    window.show();
    // A sheet linked to two projects is offered once per project; the last row is selected.
    auto *grid = test::fieldNamed<QTableView>(&window, QStringLiteral("Folhas de Pagamento"));
    QVERIFY(grid);
    QCOMPARE(grid->model()->rowCount(), 2);
    QVERIFY(window.selecionada());
    QCOMPARE(window.selecionada()->codigo, folha);

    m_ui.fileAnswers.enqueue(outPath(QStringLiteral("KELM-FOLHA")));
    test::click(&window, QStringLiteral("Gerar Arquivo"));
    QCOMPARE(m_ui.texts(),
             QStringList{consolidador::GeradoComSucesso + QStringLiteral("\r\rArquivo gravado:\r") +
                         QDir::toNativeSeparators(outPath(QStringLiteral("KELM-FOLHA_001.TXT")))});
    QCOMPARE(m_ui.writtenFiles.size(), 1);
    QCOMPARE(QDir(m_out->path()).entryList(QDir::Files), QStringList{QStringLiteral("KELM-FOLHA_001.TXT")});
}

void TstConsolidadorWindow::fecharGivesTheCommandsBack()
{
    TfrmConsolidador window(*m_dm, m_ui);
    window.show();
    QSignalSpy closed(&window, &TfrmConsolidador::fechado);
    test::click(&window, QStringLiteral("Fechar"));
    QCOMPARE(closed.size(), 1);
}

QTEST_MAIN(TstConsolidadorWindow)
#include "tst_consolidadorwindow.moc"
