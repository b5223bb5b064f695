#include "payroll/ui/tfrmlocalizaitens.h"
#include "tst_itemwindowhelpers.h"

#include <QSignalSpy>

using namespace kelm;
using namespace kelm::test;
using Messages = QList<ScriptedInteraction::Message>;

class TestItemSearchWindow : public QObject, private ItemWindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUpWithPeople(); }
    void cleanup() { tearDown(); }
    void searchPage();
};

void TestItemSearchWindow::searchPage()
{
    insertItem(cpfAna, FuncaoNenhuma, 0, 0, 1000000);
    insertItem(cpfCaio, QStringLiteral("MONITORIA"), 30000, 125000, 375000);
    // Withholdings of 4,00 (INSS) and 1,00 (IR), in ten-thousandths.
    SqlQuery(db(),
             QStringLiteral("UPDATE tbl_itemfolha SET descinss_itemfolha = 40000, descir_itemfolha = 10000 "
                            "WHERE cpf_cadpessoal = :c"))
        .bind(QStringLiteral("c"), cpfCaio)
        .exec();
    TfrmLocalizaItens page(*m_dm, *m_hr, m_ui, m_folha);
    page.show();
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));

    QCOMPARE(page.windowTitle(), QStringLiteral("Localizar Itens da Folha de Pagamento"));
    QLineEdit *busca = fieldNamed(&page, QStringLiteral("Localizar Item"));
    QCOMPARE(QApplication::focusWidget(), busca);
    QTableWidget *itens = grid(&page, QStringLiteral("Itens da Folha"));
    QCOMPARE(itens->rowCount(), 2);
    QStringList caio;
    for (int column = 0; column < itens->columnCount(); ++column)
        caio.append(itens->item(1, column)->text());
    QCOMPARE(caio, (QStringList{cpfCaio, QStringLiteral("CAIO ALVES"), QStringLiteral("AUTÔNOMO"),
                                QStringLiteral("37,50"), QStringLiteral("MONITORIA"), QStringLiteral("3,00"),
                                QStringLiteral("4,00"), QStringLiteral("1,00"), QStringLiteral("7,70"),
                                QStringLiteral("Créd.Outro")}));
    // The amounts right-aligned, the texts not.
    for (int column = 0; column < itens->columnCount(); ++column) {
        const bool amount = QList<int>{3, 5, 6, 7, 8}.contains(column);
        QCOMPARE(bool(itens->item(1, column)->textAlignment() & Qt::AlignRight), amount);
    }

    QTest::keyClicks(busca, QStringLiteral("cai"));
    QTest::keyClick(busca, Qt::Key_Return);
    QCOMPARE(page.cpfSelecionado(), cpfCaio);
    busca->clear();
    QTest::keyClicks(busca, QStringLiteral("BETO"));
    QTest::keyClick(busca, Qt::Key_Return);
    click(&page, QStringLiteral("Nome:"));
    QCOMPARE(busca->toolTip(),
             QStringLiteral("Digite um CPF e tecle Enter para localizar o registro correspondente."));
    QTest::keyClicks(busca, cpfAna);
    QTest::keyClick(busca, Qt::Key_Return);
    QCOMPARE(page.cpfSelecionado(), cpfAna);
    busca->clear();
    QTest::keyClicks(busca, cpfBeto);
    QTest::keyClick(busca, Qt::Key_Return);
    QCOMPARE(m_ui.messages, (Messages{erro(QStringLiteral("Nome não encontrado.")),
                                      erro(QStringLiteral("CPF não faz parte da folha."))}));

    QSignalSpy individual(&page, &TfrmLocalizaItens::imprimirComprovanteIndividual);
    QSignalSpy todos(&page, &TfrmLocalizaItens::imprimirTodosComprovantes);
    QSignalSpy closing(&page, &TfrmLocalizaItens::closeRequested);
    click(&page, QStringLiteral("Imprimir Comprovante Individual"));
    click(&page, QStringLiteral("Imprimir Todos Comprovantes"));
    click(&page, QStringLiteral("Fechar"));
    QCOMPARE(individual.count(), 1);
    QCOMPARE(individual.first(), (QVariantList{m_folha, cpfAna}));
    QCOMPARE(todos.first(), QVariantList{m_folha});
    QCOMPARE(closing.count(), 1);
    // Nothing here writes the audit trail.
    QVERIFY(!auditRows(*m_dm).join(u'\n').contains(QStringLiteral("Edição de folha")));
}

QTEST_MAIN(TestItemSearchWindow)
#include "tst_itemsearchwindow.moc"
