#include "payroll/tdmfolha.h"
#include "payroll/ui/tfrmfolhapag.h"
#include "payroll/ui/tfrmlocalizaitens.h"
#include "reports/comprovantepagamento.h"
#include "reports/folhareports.h"
#include "reports/report.h"
#include "tst_itemwindowhelpers.h"

#include <QMenu>
#include <QPushButton>

using namespace kelm;
using namespace kelm::test;
using Messages = QList<ScriptedInteraction::Message>;

namespace
{

// Keeps what each preview showed: its title and how many records it printed.
class PreviewRecorder : public ScriptedInteraction
{
public:
    void preview(const Report &report) override
    {
        ScriptedInteraction::preview(report);
        titles.append(report.title);
        records.append(int(report.records.size()));
        for (const ReportRecord &record : report.records)
            cpfs.append(record.value(QStringLiteral("cpf_cadpessoal")).toString());
    }
    QStringList titles;
    QList<int> records;
    QStringList cpfs; // of every printed record, in order
};

// The entry of `menu` with `caption`, inside the submenu `submenu` when one is named.
QAction *menuEntry(QMenu *menu, const QString &caption, const QString &submenu = {})
{
    if (!submenu.isEmpty()) {
        for (QAction *action : menu->actions()) {
            if (action->menu() && action->text().remove(u'&') == submenu)
                return menuEntry(action->menu(), caption);
        }
        return nullptr;
    }
    for (QAction *action : menu->actions()) {
        if (!action->menu() && action->text().remove(u'&') == caption)
            return action;
    }
    return nullptr;
}

} // namespace

class TestFolhaReportsWindow : public QObject, private ItemWindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        setUpWithPeople();
        TdmFolha::setOrdemLista(OrdemFolhas::Codigo);
        m_previews = PreviewRecorder();
        insertItem(cpfAna, QStringLiteral("NENHUMA"), 0, 0, 1000000);
        insertItem(cpfCaio, QStringLiteral("MONITORIA"), 30000, 125000, 375000);
    }
    void cleanup() { tearDown(); }
    void printMenuOfTheSheetList_data();
    void printMenuOfTheSheetList();
    void statementButtons_data();
    void statementButtons();
    void statementButtonsOnAnEmptySheet_data();
    void statementButtonsOnAnEmptySheet();

private:
    PreviewRecorder m_previews;
};

void TestFolhaReportsWindow::printMenuOfTheSheetList_data()
{
    QTest::addColumn<QString>("submenu");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("title");
    QTest::newRow("by type") << QString() << "Por Tipo de Cadastro" << TituloFolhaPorTipo;
    QTest::newRow("by function") << QString() << "Por Função" << TituloFolhaPorFuncao;
    QTest::newRow("by bank") << QString() << "Por Forma de Pagamento" << TituloFolhaPorBanco;
    QTest::newRow("up to 2011") << "FOLHA DE PAGAMENTO ATÉ 2011"
                                << "Por Tipo de Cadastro" << TituloFolhaAte2011;
}

void TestFolhaReportsWindow::printMenuOfTheSheetList()
{
    QFETCH(QString, submenu);
    QFETCH(QString, entry);
    QFETCH(QString, title);
    // A second sheet without items after ours: the first row is the one printed.
    insertSheet(QStringLiteral("FOLHA DE ABRIL"));
    TfrmFolhaPag window(*m_dm, m_previews);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    auto *imprimir = qobject_cast<QPushButton *>(buttonNamed(&window, QStringLiteral("Imprimir")));
    QVERIFY(imprimir);
    QCOMPARE(imprimir->text(), QStringLiteral("Im&primir"));
    // The sheet selected when the list opens can be printed at once.
    QVERIFY(imprimir->isEnabled());
    QVERIFY(imprimir->menu());

    QTableWidget *lista = grid(&window, QStringLiteral("Folhas de Pagamento"));
    clickRow(lista, 0);
    QVERIFY(imprimir->isEnabled());

    QAction *action = menuEntry(imprimir->menu(), entry, submenu);
    QVERIFY(action);
    action->trigger();
    QCOMPARE(m_previews.titles, QStringList{title});
    // The sheet of the clicked row with its two listed items.
    QCOMPARE(m_previews.records, QList<int>{2});
    QVERIFY(m_previews.messages.isEmpty());
}

void TestFolhaReportsWindow::statementButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("cpfs");
    QTest::newRow("individual, first row") << "Imprimir Comprovante Individual" << 0 << QStringList{cpfAna};
    QTest::newRow("individual, row clicked")
        << "Imprimir Comprovante Individual" << 1 << QStringList{cpfCaio};
    // Every item whatever the row, by name.
    QTest::newRow("all") << "Imprimir Todos Comprovantes" << 1 << QStringList{cpfAna, cpfCaio};
}

void TestFolhaReportsWindow::statementButtons()
{
    QFETCH(QString, button);
    QFETCH(int, row);
    QFETCH(QStringList, cpfs);
    TfrmLocalizaItens page(*m_dm, *m_hr, m_previews, m_folha);
    page.show();
    clickRow(grid(&page, QStringLiteral("Itens da Folha")), row);
    click(&page, button);
    QCOMPARE(m_previews.titles, QStringList{TituloComprovante});
    QCOMPARE(m_previews.cpfs, cpfs);
    QVERIFY(m_previews.messages.isEmpty());
}

void TestFolhaReportsWindow::statementButtonsOnAnEmptySheet_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("individual") << "Imprimir Comprovante Individual";
    QTest::newRow("all") << "Imprimir Todos Comprovantes";
}

void TestFolhaReportsWindow::statementButtonsOnAnEmptySheet()
{
    QFETCH(QString, button);
    const int vazia = insertSheet(QStringLiteral("FOLHA VAZIA"));
    TfrmLocalizaItens page(*m_dm, *m_hr, m_previews, vazia);
    page.show();
    click(&page, button);
    QCOMPARE(m_previews.messages,
             Messages{informacao(QStringLiteral("Essa Folha de Pagamento está vazia."))});
    QCOMPARE(m_previews.previews, 0);
}

QTEST_MAIN(TestFolhaReportsWindow)
#include "tst_folhareportswindow.moc"
