/*
 * Shows TfrmAjudaTipoCadastro and checks its title, its caption label, the table's contents, fonts
 * and geometry, and its window flags. init opens a new window for each test and waits until it is
 * exposed, and grid() finds its table widget. Row 0 is a bold header, and rows 1 onward follow
 * linhasAjudaTipoCadastro in order.
 */
#include "common/registertypes.h"
#include "registers/ui/tfrmajudatipocadastro.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace kelm;

class TestAjudaTipoCadastroWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void captionAndTitle();
    void rows_data();
    void rows();
    void gridShape();
    void onlyTheCloseButton();

private:
    // Returns the first QTableWidget child; the tests rely on the window having just one.
    QTableWidget *grid() const { return m_window->findChild<QTableWidget *>(); }
    std::unique_ptr<TfrmAjudaTipoCadastro> m_window;
};

void TestAjudaTipoCadastroWindow::init()
{
    m_window = std::make_unique<TfrmAjudaTipoCadastro>();
    m_window->show();
    // Waits until the window is really on screen, so that layout-dependent values such as column
    // widths are settled before checking.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestAjudaTipoCadastroWindow::cleanup()
{
    m_window.reset();
}

void TestAjudaTipoCadastroWindow::captionAndTitle()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Ajuda - Tipo de Cadastro"));
    QStringList labels;
    for (const QLabel *label : m_window->findChildren<QLabel *>())
        labels.append(label->text());
    QVERIFY(labels.contains(QStringLiteral("OCORRÊNCIA DE RETENÇÃO DO INSS e IR")));
}

void TestAjudaTipoCadastroWindow::rows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<bool>("bold");
    // Only the header row is bold; type rows use the normal font.
    QTest::newRow("header") << 0 << QStringList{"TIPO DE CADASTRO", "INSS", "IR"} << true;
    QTest::newRow("first type") << 1 << QStringList{"SERVIDOR (SEM INSS E COM IR)", "NÃO", "SIM"} << false;
    QTest::newRow("AUTÔNOMO") << 3 << QStringList{"AUTÔNOMO", "SIM", "SIM"} << false;
    QTest::newRow("RESIDENTE MÉDICO") << 14 << QStringList{"RESIDENTE MÉDICO", "SIM", "NÃO"} << false;
    // Last, although a list ordered by name would put it elsewhere.
    QTest::newRow("JXN - DIÁRIAS last") << 23 << QStringList{"JXN - DIÁRIAS", "NÃO", "NÃO"} << false;
}

void TestAjudaTipoCadastroWindow::rows()
{
    QFETCH(int, row);
    QFETCH(QStringList, cells);
    QFETCH(bool, bold);
    for (int column = 0; column < 3; ++column) {
        const QTableWidgetItem *item = grid()->item(row, column);
        QVERIFY(item);
        QCOMPARE(item->text(), cells.at(column));
        QCOMPARE(item->font().bold(), bold);
    }
}

void TestAjudaTipoCadastroWindow::gridShape()
{
    // 24 rows: the header plus 23 types, the last at row 23.
    QCOMPARE(grid()->rowCount(), 24);
    QCOMPARE(grid()->columnCount(), 3);
    QCOMPARE(grid()->columnWidth(0), 400);
    QCOMPARE(grid()->columnWidth(1), 100);
    QCOMPARE(grid()->columnWidth(2), 100);
    QVERIFY(grid()->editTriggers() == QAbstractItemView::NoEditTriggers);
    // Every type of the fixed list, in its order.
    const QList<LinhaAjudaTipoCadastro> linhas = linhasAjudaTipoCadastro();
    // Row i + 1 skips the header, so table rows line up with the list entries.
    for (int i = 0; i < linhas.size(); ++i)
        QCOMPARE(grid()->item(i + 1, 0)->text(), linhas.at(i).tipo);
}

void TestAjudaTipoCadastroWindow::onlyTheCloseButton()
{
    // The window has no push buttons; it is meant to be closed from the title bar.
    QVERIFY(m_window->findChildren<QPushButton *>().isEmpty());
    const Qt::WindowFlags flags = m_window->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
    // close() returns true only if the window accepts being closed.
    QVERIFY(m_window->close());
}

// Needs a full QApplication, because the test creates and shows widgets.
QTEST_MAIN(TestAjudaTipoCadastroWindow)
#include "tst_ajudatipocadastrowindow.moc"
