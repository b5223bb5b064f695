#include "payroll/ui/tfrminssexterno.h"
#include "tst_itemwindowhelpers.h"

#include <QSignalSpy>

using namespace kelm;
using namespace kelm::test;
using Messages = QList<ScriptedInteraction::Message>;

class TestInssExternoWindow : public QObject, private ItemWindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUpWithPeople(); }
    void cleanup() { tearDown(); }
    void externalWindowBrowsingAndEditing();
    void keysSaveCancelAndClose_data();
    void keysSaveCancelAndClose();
};

void TestInssExternoWindow::externalWindowBrowsingAndEditing()
{
    execSql(db(), QStringLiteral("INSERT INTO tbl_recebextinss (cpf_cadpessoal, origem_recebextinss, "
                                 "valorreceb_recebeextinss, dt_recebextinss, descInssExt) VALUES "
                                 "('11111111111', 'EMPRESA A', 500000, "
                                 "'2024-03-31 00:00:00', 55000), ('11111111111', 'EMPRESA B', 100000, "
                                 "'2024-02-10 00:00:00', NULL), ('22222222222', 'DE OUTRO', 100000, "
                                 "'2024-03-02 00:00:00', NULL)"));
    const QStringList eventosAntes = auditRows(*m_dm);
    TfrmInssExterno janela(*m_dm, m_ui, cpfAna, QStringLiteral("ANA LIMA"));
    janela.show();
    janela.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&janela));
    QTableWidget *lista = grid(&janela, QStringLiteral("Contribuições Externas"));
    // It opens on the current month (the clock is pinned on 10/03/2024).
    QCOMPARE(fieldNamed(&janela, CampoInssExterno::Filtro)->text(), QStringLiteral("10/03/2024"));
    QCOMPARE(lista->rowCount(), 1);
    QCOMPARE(lista->item(0, 0)->text(), QStringLiteral("EMPRESA A"));
    QCOMPARE(lista->item(0, 3)->text(), QStringLiteral("5,50"));
    QCOMPARE(fieldNamed(&janela, CampoInssExterno::ValorBruto)->text(), QStringLiteral("50,00"));
    QVERIFY(buttonNamed(&janela, QStringLiteral("Excluir"))->isEnabled());
    QVERIFY(!fieldNamed(&janela, CampoInssExterno::Origem)->isEnabled());

    fieldNamed(&janela, CampoInssExterno::Filtro)->setText(QStringLiteral("01/02/2024"));
    click(&janela, QStringLiteral("Atualizar"));
    QCOMPARE(lista->item(0, 0)->text(), QStringLiteral("EMPRESA B"));
    fieldNamed(&janela, CampoInssExterno::Filtro)->clear();
    click(&janela, QStringLiteral("Atualizar"));
    QCOMPARE(m_ui.messages,
             Messages{erro(QStringLiteral("Informe uma data válida antes de aplicar um filtro."))});
    QCOMPARE(lista->rowCount(), 1);
    fieldNamed(&janela, CampoInssExterno::Filtro)->setText(QStringLiteral("15/03/2024"));
    click(&janela, QStringLiteral("Atualizar"));

    // Adding: the browsing controls give way to "Salvar" and "Cancelar".
    click(&janela, QStringLiteral("Adicionar"));
    for (const char *off : {"Adicionar", "Excluir", "Fechar", "Atualizar"})
        QVERIFY2(!buttonNamed(&janela, QString::fromLatin1(off))->isEnabled(), off);
    QVERIFY(!lista->isEnabled());
    QVERIFY(buttonNamed(&janela, QStringLiteral("Salvar"))->isEnabled());
    QLineEdit *origem = fieldNamed(&janela, CampoInssExterno::Origem);
    QCOMPARE(janela.focusWidget(), origem);
    QTest::keyClicks(origem, QStringLiteral("empresa c"));
    QCOMPARE(origem->text(), QStringLiteral("EMPRESA C"));
    fieldNamed(&janela, CampoInssExterno::Data)->setText(QStringLiteral("05/03/2024"));
    fieldNamed(&janela, CampoInssExterno::ValorBruto)->setText(QStringLiteral("0"));
    m_ui.clear();
    m_ui.confirmAnswers.enqueue(false);
    click(&janela, QStringLiteral("Salvar"));
    QVERIFY(buttonNamed(&janela, QStringLiteral("Salvar"))->isEnabled()); // No keeps the row in editing
    m_ui.confirmAnswers.enqueue(true);
    click(&janela, QStringLiteral("Salvar"));
    QCOMPARE(m_ui.messages,
             (Messages{pergunta(QStringLiteral("Deseja salvar?")), pergunta(QStringLiteral("Deseja salvar?")),
                       aviso(QStringLiteral("Campo em branco. O registro será cancelado."))}));
    QVERIFY(!buttonNamed(&janela, QStringLiteral("Salvar"))->isEnabled());
    QVERIFY(buttonNamed(&janela, QStringLiteral("Fechar"))->isEnabled());
    QCOMPARE(lista->rowCount(), 1);

    click(&janela, QStringLiteral("Adicionar"));
    QTest::keyClicks(origem, QStringLiteral("EMPRESA C"));
    fieldNamed(&janela, CampoInssExterno::Data)->setText(QStringLiteral("05/03/2024"));
    fieldNamed(&janela, CampoInssExterno::ValorBruto)->setText(QStringLiteral("300"));
    m_ui.confirmAnswers.enqueue(true);
    click(&janela, QStringLiteral("Salvar"));
    QCOMPARE(lista->rowCount(), 2);
    QCOMPARE(lista->item(0, 0)->text(), QStringLiteral("EMPRESA C"));
    QVERIFY(lista->item(0, 3)->text().isEmpty());

    // Double-click edits the row; "Excluir" removes it.
    clickRow(lista, 1, true);
    QVERIFY(origem->isEnabled());
    fieldNamed(&janela, CampoInssExterno::ValorBruto)->setText(QStringLiteral("600"));
    m_ui.confirmAnswers.enqueue(true);
    click(&janela, QStringLiteral("Salvar"));
    QCOMPARE(lista->item(1, 2)->text(), QStringLiteral("600,00"));
    clickRow(lista, 1);
    m_ui.confirmAnswers.enqueue(true);
    click(&janela, QStringLiteral("Excluir"));
    QCOMPARE(lista->rowCount(), 1);
    QCOMPARE(SqlQuery(db(), QStringLiteral("SELECT count(*) FROM tbl_recebextinss")).scalar().toInt(), 3);
    // The receipt refused for a blank field left no event.
    QCOMPARE(auditRows(*m_dm).mid(eventosAntes.size()),
             (QStringList{QStringLiteral("maria | INCLUSÃO de INSS Externo: ANA LIMA - CPF 111.111.111-11 - "
                                         "EMPRESA C em 05/03/2024 ;"),
                          QStringLiteral("maria | ALTERAÇÃO de INSS Externo: ANA LIMA - CPF 111.111.111-11 - "
                                         "EMPRESA A em 31/03/2024 ;"),
                          QStringLiteral("maria | EXCLUSÃO de INSS Externo: ANA LIMA - CPF 111.111.111-11 - "
                                         "EMPRESA A em 31/03/2024 ;")}));
}

void TestInssExternoWindow::keysSaveCancelAndClose_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<int>("rowsStored");
    // Ctrl+S is "Salvar" (which asks), Esc is "Cancelar" while a row is edited.
    QTest::newRow("Ctrl+S") << QKeySequence(QKeySequence::Save) << 1;
    QTest::newRow("Esc") << QKeySequence(Qt::Key_Escape) << 0;
}

void TestInssExternoWindow::keysSaveCancelAndClose()
{
    QFETCH(QKeySequence, keys);
    QFETCH(int, rowsStored);
    TfrmInssExterno janela(*m_dm, m_ui, cpfAna, QStringLiteral("ANA LIMA"));
    janela.show();
    janela.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&janela));
    click(&janela, QStringLiteral("Adicionar"));
    QLineEdit *origem = fieldNamed(&janela, CampoInssExterno::Origem);
    QTest::keyClicks(origem, QStringLiteral("EMPRESA C"));
    fieldNamed(&janela, CampoInssExterno::Data)->setText(QStringLiteral("05/03/2024"));
    fieldNamed(&janela, CampoInssExterno::ValorBruto)->setText(QStringLiteral("300"));
    if (rowsStored)
        m_ui.confirmAnswers.enqueue(true);
    QTest::keySequence(origem, keys);
    QVERIFY(!buttonNamed(&janela, QStringLiteral("Salvar"))->isEnabled());
    QVERIFY(janela.isVisible());
    QCOMPARE(SqlQuery(db(), QStringLiteral("SELECT count(*) FROM tbl_recebextinss")).scalar().toInt(),
             rowsStored);

    // With nothing being edited, Esc closes the window.
    QTest::keyClick(grid(&janela, QStringLiteral("Contribuições Externas")), Qt::Key_Escape);
    QVERIFY(!janela.isVisible());
}

QTEST_MAIN(TestInssExternoWindow)
#include "tst_inssexternowindow.moc"
