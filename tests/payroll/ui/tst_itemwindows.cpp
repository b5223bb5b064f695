#include "common/registertypes.h"
#include "payroll/tdmitemfolha.h"
#include "payroll/ui/tfrmaddfuncao.h"
#include "payroll/ui/tfrmitensfolha.h"
#include "registers/ui/tfrmajudatipocadastro.h"
#include "tst_itemwindowhelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableWidget>

using namespace kelm;
using namespace kelm::test;
using Messages = QList<ScriptedInteraction::Message>;

class TestItemWindows : public QObject, private ItemWindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUpWithPeople(); }
    void cleanup() { tearDown(); }
    void editingPageShowsTheSheetAndAudits();
    void addByFunctionThroughTheDialog();
    void dialogRefusesAndKeepsTheInput_data();
    void dialogRefusesAndKeepsTheInput();
    void editOpensWithTheItem_data();
    void editOpensWithTheItem();
    void foodAllowanceReset();
    void helpWindowOneAtATime();
    void personAlreadyInTheSheet();
    void spaceAddsAndDuplicateIsRefused();
    void removeItem();
    void peopleSearch();
    void closeRequests();
    void externalWindowFromTheItemDialog();

private:
    std::unique_ptr<TfrmItensFolha> openEditingPage();
};

std::unique_ptr<TfrmItensFolha> TestItemWindows::openEditingPage()
{
    auto page = std::make_unique<TfrmItensFolha>(*m_dm, *m_hr, m_ui, m_folha);
    page->show();
    page->activateWindow();
    if (!QTest::qWaitForWindowActive(page.get()))
        qWarning("page not active");
    return page;
}

void TestItemWindows::editingPageShowsTheSheetAndAudits()
{
    insertItem(cpfAna, FuncaoNenhuma, 0, 0, 1000000);
    insertItem(cpfBeto, FuncaoNenhuma, 0, 0, 1000000);
    insertItem(cpfCaio, FuncaoNenhuma, 0, 0, 1000000);
    const auto page = openEditingPage();

    QCOMPARE(auditRows(*m_dm).last(),
             QStringLiteral("maria | Edição de folha de pagamento; Código da Folha: %1;").arg(m_folha));
    QCOMPARE(fieldNamed(page.get(), QStringLiteral("Nome da Folha"))->text(),
             QStringLiteral("FOLHA DE MARÇO"));
    QCOMPARE(fieldNamed(page.get(), QStringLiteral("Dt. de Criação"))->text(), QStringLiteral("01/03/2024"));
    QCOMPARE(fieldNamed(page.get(), QStringLiteral("Dt. de Pagamento"))->text(),
             QStringLiteral("05/03/2024"));
    QCOMPARE(fieldNamed(page.get(), QStringLiteral("Código"))->text(), QString::number(m_folha));
    QCOMPARE(fieldNamed<QLabel>(page.get(), QStringLiteral("Total de registros"))->text(),
             QStringLiteral("TOTAL:  3  registro(s)."));
    QTableWidget *pessoas = grid(page.get(), pessoasGrid);
    QCOMPARE(pessoas->rowCount(), 3);
    QCOMPARE(pessoas->item(0, 1)->text(), QStringLiteral("ANA LIMA"));
    QTableWidget *participantes = grid(page.get(), participantesGrid);
    QCOMPARE(participantes->rowCount(), 3);
    QCOMPARE(participantes->item(2, 1)->text(), QStringLiteral("CAIO ALVES"));
    QCOMPARE(participantes->item(2, 2)->text(), QStringLiteral("Créd.Outro"));
    QVERIFY(m_ui.messages.isEmpty());
}

void TestItemWindows::addByFunctionThroughTheDialog()
{
    const auto page = openEditingPage();
    QTableWidget *pessoas = grid(page.get(), pessoasGrid);
    pessoas->setCurrentCell(rowOf(pessoas, cpfAna), 0);

    QStringList seen;
    whenModalShown([&](QWidget *dialog) {
        const auto closer = qScopeGuard([dialog] { dialog->close(); });
        seen << dialog->windowTitle() << fieldNamed(dialog, CampoItem::Nome)->text()
             << fieldNamed<QComboBox>(dialog, CampoItem::TipoCadastro)->currentText()
             << fieldNamed(dialog, CampoItem::AuxilioAlimentacao)->text();
        QCOMPARE(fieldNamed<QComboBox>(dialog, CampoItem::TipoCadastro)->count(), 23);
        QVERIFY(!buttonNamed(dialog, QStringLiteral("Recebimento Externo"))->isEnabled());
        QVERIFY(fieldNamed(dialog, CampoItem::ValorPagamento)->isVisible());
        QVERIFY(!fieldNamed(dialog, CampoItem::QtdFuncao)->isVisible());

        click(dialog, QStringLiteral("Por Função"));
        QVERIFY(fieldNamed(dialog, CampoItem::QtdFuncao)->isVisible());
        QCOMPARE(fieldNamed(dialog, CampoItem::QtdFuncao)->text(), QStringLiteral("1"));
        auto *funcao = fieldNamed<QComboBox>(dialog, CampoItem::Funcao);
        QCOMPARE(funcao->itemText(0), FuncaoNenhuma);
        funcao->setCurrentIndex(funcao->findText(QStringLiteral("MONITORIA")));
        QCOMPARE(fieldNamed(dialog, CampoItem::ValUnidFuncao)->text(), QStringLiteral("12,50"));
        QCOMPARE(fieldNamed(dialog, CampoItem::Total)->text(), QStringLiteral("12,50"));
        QLineEdit *qtd = fieldNamed(dialog, CampoItem::QtdFuncao);
        qtd->selectAll();
        QTest::keyClicks(qtd, QStringLiteral("3"));
        QCOMPARE(fieldNamed(dialog, CampoItem::Total)->text(), QStringLiteral("37,50"));
        QTest::keyClick(qtd, Qt::Key_Return); // "Salvar" is the default button
    });
    click(page.get(), QStringLiteral("ADICIONAR À FOLHA"));

    QCOMPARE(seen,
             (QStringList{QStringLiteral("Adicionar Item à Folha de Pagamento"), QStringLiteral("ANA LIMA"),
                          TipoCadastro::BolsistaCotaCap, QStringLiteral("80,00")}));
    QVERIFY(m_ui.messages.isEmpty());
    QCOMPARE(itemValue(cpfAna, QStringLiteral("salbruto_itemfolha")).toLongLong(), 375000);
    QCOMPARE(itemValue(cpfAna, QStringLiteral("qtd_funcao")).toLongLong(), 30000);
    QCOMPARE(itemValue(cpfAna, QStringLiteral("nome_funcao")).toString(), QStringLiteral("MONITORIA"));
    QCOMPARE(itemValue(cpfAna, QStringLiteral("auxilioAlimentacao")).toLongLong(), 800000);
    QTableWidget *participantes = grid(page.get(), participantesGrid);
    QCOMPARE(participantes->rowCount(), 1);
    QCOMPARE(currentCpf(participantes), cpfAna);
    QCOMPARE(fieldNamed<QLabel>(page.get(), QStringLiteral("Total de registros"))->text(),
             QStringLiteral("TOTAL:  1  registro(s)."));
}

void TestItemWindows::dialogRefusesAndKeepsTheInput_data()
{
    QTest::addColumn<bool>("clearType");
    QTest::addColumn<QString>("chosenType");
    QTest::addColumn<bool>("byFunction");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    const QString valor = QStringLiteral("VALOR DE PAGAMENTO INVÁLIDO!");
    QTest::newRow("no type") << true << QString() << false << "10"
                             << QStringLiteral("PREENCHA O TIPO DE CADASTRO!") << CampoItem::TipoCadastro;
    QTest::newRow("empty value") << false << QString() << false << "" << valor << CampoItem::ValorPagamento;
    QTest::newRow("quantity 0") << false << QString() << true << "0" << valor << CampoItem::QtdFuncao;
    QTest::newRow("autonomo without INSS number")
        << false << TipoCadastro::Autonomo << false << "10"
        << QStringLiteral("PIS/PASEP INVÁLIDO NO CADASTRO DE: ANA LIMA") << CampoItem::TipoCadastro;
}

void TestItemWindows::dialogRefusesAndKeepsTheInput()
{
    QFETCH(bool, clearType);
    QFETCH(QString, chosenType);
    QFETCH(bool, byFunction);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    execSql(db(), QStringLiteral("UPDATE tbl_cadpessoal SET numdocinss_cadpessoal = '00000000000'"));
    const auto page = openEditingPage();
    QTableWidget *pessoas = grid(page.get(), pessoasGrid);
    pessoas->setCurrentCell(rowOf(pessoas, cpfAna), 0);

    bool stillOpen = false;
    QString focused;
    QString kept;
    whenModalShown([&](QWidget *dialog) {
        const auto closer = qScopeGuard([dialog] { dialog->close(); });
        auto *tipo = fieldNamed<QComboBox>(dialog, CampoItem::TipoCadastro);
        if (clearType)
            tipo->setCurrentIndex(-1);
        if (!chosenType.isEmpty())
            tipo->setCurrentIndex(tipo->findText(chosenType));
        QLineEdit *campo = fieldNamed(dialog, byFunction ? CampoItem::QtdFuncao : CampoItem::ValorPagamento);
        if (byFunction) {
            click(dialog, QStringLiteral("Por Função"));
            auto *funcao = fieldNamed<QComboBox>(dialog, CampoItem::Funcao);
            funcao->setCurrentIndex(funcao->findText(QStringLiteral("MONITORIA")));
        }
        campo->setText(amount);
        click(dialog, QStringLiteral("Salvar"));
        stillOpen = dialog->isVisible();
        focused = dialog->focusWidget() ? dialog->focusWidget()->accessibleName() : QString();
        kept = campo->text();
        click(dialog, QStringLiteral("Cancelar"));
    });
    click(page.get(), QStringLiteral("ADICIONAR À FOLHA"));

    QVERIFY(stillOpen);
    QCOMPARE(focused, focus);
    QCOMPARE(kept, amount);
    QCOMPARE(m_ui.messages, Messages{erro(message)});
    QCOMPARE(itemCount(), 0);
}

void TestItemWindows::editOpensWithTheItem_data()
{
    QTest::addColumn<QString>("funcao");
    QTest::addColumn<QStringList>("shown"); // method, value, function, quantity, unit, total, allowance
    QTest::addColumn<qint64>("newGross");

    QTest::newRow("by function") << "MONITORIA"
                                 << QStringList{QStringLiteral("Por Função"), QString(),
                                                QStringLiteral("MONITORIA"),  QStringLiteral("3,00"),
                                                QStringLiteral("12,50"),      QStringLiteral("37,50"),
                                                QStringLiteral("12,34")}
                                 << qint64(250000);
    QTest::newRow("by value")
        << QString(FuncaoNenhuma)
        << QStringList{QStringLiteral("Por Valor"), QStringLiteral("37,50"), QString(),
                       QStringLiteral("1"),         QStringLiteral("0,00"),  QStringLiteral("0,00"),
                       QStringLiteral("12,34")}
        << qint64(20000000);
}

void TestItemWindows::editOpensWithTheItem()
{
    QFETCH(QString, funcao);
    QFETCH(QStringList, shown);
    QFETCH(qint64, newGross);

    const bool byFunction = funcao != FuncaoNenhuma;
    insertItem(cpfBeto, funcao, byFunction ? 30000 : 0, byFunction ? 125000 : 0, 375000);
    const auto page = openEditingPage();
    QTableWidget *participantes = grid(page.get(), participantesGrid);

    QString title;
    QStringList seen;
    bool externalEnabled = false;
    whenModalShown([&](QWidget *dialog) {
        const auto closer = qScopeGuard([dialog] { dialog->close(); });
        title = dialog->windowTitle();
        const auto porFuncao = buttonNamed(dialog, QStringLiteral("Por Função"));
        seen << (porFuncao->isChecked() ? QStringLiteral("Por Função") : QStringLiteral("Por Valor"))
             << fieldNamed(dialog, CampoItem::ValorPagamento)->text()
             << fieldNamed<QComboBox>(dialog, CampoItem::Funcao)->currentText()
             << fieldNamed(dialog, CampoItem::QtdFuncao)->text()
             << fieldNamed(dialog, CampoItem::ValUnidFuncao)->text()
             << fieldNamed(dialog, CampoItem::Total)->text()
             << fieldNamed(dialog, CampoItem::AuxilioAlimentacao)->text();
        externalEnabled = buttonNamed(dialog, QStringLiteral("Recebimento Externo"))->isEnabled();
        if (byFunction)
            fieldNamed(dialog, CampoItem::QtdFuncao)->setText(QStringLiteral("2"));
        else
            fieldNamed(dialog, CampoItem::ValorPagamento)->setText(QStringLiteral("2000"));
        click(dialog, QStringLiteral("Salvar"));
    });
    clickRow(participantes, 0, true);

    QCOMPARE(title, QStringLiteral("Editar item da folha"));
    QCOMPARE(seen, shown);
    QVERIFY(externalEnabled);
    QCOMPARE(itemValue(cpfBeto, QStringLiteral("salbruto_itemfolha")).toLongLong(), newGross);
    // Withholding and net columns are left as they were; the bank data follow the person.
    QCOMPARE(itemValue(cpfBeto, QStringLiteral("salliq_itemfolha")).toLongLong(), 77000);
    QCOMPARE(itemValue(cpfBeto, QStringLiteral("cod_formapgto")).toString(), QStringLiteral("01"));
    QCOMPARE(participantes->item(0, 3)->text(), QStringLiteral("237"));
}

void TestItemWindows::foodAllowanceReset()
{
    const auto page = openEditingPage();
    QTableWidget *pessoas = grid(page.get(), pessoasGrid);
    pessoas->setCurrentCell(rowOf(pessoas, cpfAna), 0);

    QStringList allowance;
    whenModalShown([&](QWidget *dialog) {
        const auto closer = qScopeGuard([dialog] { dialog->close(); });
        QLineEdit *campo = fieldNamed(dialog, CampoItem::AuxilioAlimentacao);
        campo->setText(QStringLiteral("5"));
        m_ui.confirmAnswers.enqueue(false);
        click(dialog, QStringLiteral("Redefinir o Auxílio Alimentação"));
        allowance << campo->text();
        m_ui.confirmAnswers.enqueue(true);
        click(dialog, QStringLiteral("Redefinir o Auxílio Alimentação"));
        allowance << campo->text();
        click(dialog, QStringLiteral("Cancelar"));
    });
    click(page.get(), QStringLiteral("ADICIONAR À FOLHA"));

    QCOMPARE(allowance, (QStringList{QStringLiteral("5"), QStringLiteral("80,00")}));
    const auto question = pergunta(QStringLiteral("Redefinir o auxílio alimentação para R$ 80,00 ?"));
    QCOMPARE(m_ui.messages, (Messages{question, question}));
    QCOMPARE(itemCount(), 0);
}

void TestItemWindows::helpWindowOneAtATime()
{
    PessoaItem pessoa;
    pessoa.cpf = cpfAna;
    pessoa.nome = QStringLiteral("ANA LIMA");
    TfrmAddFuncao dialog(*m_dm, m_ui, {}, pessoa, std::nullopt);
    dialog.show();
    click(&dialog, QStringLiteral("Tipo Cadastro"));
    click(&dialog, QStringLiteral("Tipo Cadastro"));
    const auto help = dialog.findChildren<TfrmAjudaTipoCadastro *>();
    QCOMPARE(help.size(), 1);
    QVERIFY(help.first()->isVisible());
    QCOMPARE(help.first()->windowTitle(), QStringLiteral("Ajuda - Tipo de Cadastro"));
    // A type the list does not hold leaves nothing selected.
    QCOMPARE(fieldNamed<QComboBox>(&dialog, CampoItem::TipoCadastro)->currentIndex(), -1);
}

void TestItemWindows::personAlreadyInTheSheet()
{
    insertItem(cpfAna, FuncaoNenhuma, 0, 0, 1000000);
    insertItem(cpfCaio, FuncaoNenhuma, 0, 0, 1000000);
    const auto page = openEditingPage();
    QTableWidget *pessoas = grid(page.get(), pessoasGrid);
    QTableWidget *participantes = grid(page.get(), participantesGrid);
    QCOMPARE(currentCpf(participantes), cpfAna);

    clickRow(pessoas, rowOf(pessoas, cpfBeto));
    QVERIFY(m_ui.messages.isEmpty());
    clickRow(pessoas, rowOf(pessoas, cpfCaio));
    QCOMPARE(m_ui.messages, Messages{informacao(QStringLiteral("Essa pessoa já existe na Folha."))});
    QCOMPARE(currentCpf(participantes), cpfCaio);
}

void TestItemWindows::spaceAddsAndDuplicateIsRefused()
{
    insertItem(cpfAna, FuncaoNenhuma, 0, 0, 1000000);
    const auto page = openEditingPage();
    QTableWidget *pessoas = grid(page.get(), pessoasGrid);
    pessoas->setFocus();

    pessoas->setCurrentCell(rowOf(pessoas, cpfAna), 0);
    QTest::keyClick(pessoas, Qt::Key_Space);
    QCOMPARE(m_ui.messages, Messages{erro(QStringLiteral("Item já consta na Folha."))});

    QString title;
    whenModalShown([&](QWidget *dialog) {
        title = dialog->windowTitle();
        fieldNamed(dialog, CampoItem::ValorPagamento)->setText(QStringLiteral("10"));
        click(dialog, QStringLiteral("Salvar"));
    });
    pessoas->setCurrentCell(rowOf(pessoas, cpfCaio), 0);
    QTest::keyClick(pessoas, Qt::Key_Space);
    QCOMPARE(title, QStringLiteral("Adicionar Item à Folha de Pagamento"));
    QCOMPARE(itemValue(cpfCaio, QStringLiteral("cod_formapgto")).toString(), QStringLiteral("10"));
    QCOMPARE(itemValue(cpfCaio, QStringLiteral("conta_itemfolha")).toString(),
             QStringLiteral("000000000000"));
    QCOMPARE(fieldNamed<QLabel>(page.get(), QStringLiteral("Total de registros"))->text(),
             QStringLiteral("TOTAL:  2  registro(s)."));
}

void TestItemWindows::removeItem()
{
    const auto page = openEditingPage();
    click(page.get(), QStringLiteral("EXCLUIR ITEM DA FOLHA"));
    QCOMPARE(m_ui.messages, Messages{simples(QStringLiteral("Folha de Pagamento está vazia."))});

    insertItem(cpfAna, FuncaoNenhuma, 0, 0, 1000000);
    insertItem(cpfBeto, FuncaoNenhuma, 0, 0, 1000000);
    page->recarregar();
    QTableWidget *participantes = grid(page.get(), participantesGrid);
    clickRow(participantes, rowOf(participantes, cpfBeto));
    m_ui.clear();
    m_ui.confirmAnswers.enqueue(true);
    click(page.get(), QStringLiteral("EXCLUIR ITEM DA FOLHA"));
    QCOMPARE(m_ui.messages, Messages{pergunta(QStringLiteral("Deseja remover esse item?"))});
    QCOMPARE(itemCount(), 1);
    QCOMPARE(itemValue(cpfAna, QStringLiteral("cpf_cadpessoal")).toString(), cpfAna);
    QCOMPARE(participantes->rowCount(), 1);
    QCOMPARE(fieldNamed<QLabel>(page.get(), QStringLiteral("Total de registros"))->text(),
             QStringLiteral("TOTAL:  1  registro(s)."));
}

void TestItemWindows::peopleSearch()
{
    const auto page = openEditingPage();
    QTableWidget *pessoas = grid(page.get(), pessoasGrid);
    QLineEdit *busca = fieldNamed(page.get(), QStringLiteral("Localizar Pessoa"));
    busca->setFocus();

    QTest::keyClicks(busca, QStringLiteral("bet"));
    QTest::keyClick(busca, Qt::Key_Return);
    QCOMPARE(currentCpf(pessoas), cpfBeto);
    busca->clear();
    QTest::keyClicks(busca, QStringLiteral("ZEZINHO"));
    QTest::keyClick(busca, Qt::Key_Return);
    QCOMPARE(currentCpf(pessoas), cpfBeto);

    click(page.get(), QStringLiteral("Nome:"));
    QVERIFY(buttonNamed(page.get(), QStringLiteral("CPF:")));
    QTest::keyClicks(busca, cpfCaio);
    QCOMPARE(busca->text(), QStringLiteral("333.333.333-33"));
    QTest::keyClick(busca, Qt::Key_Return);
    QCOMPARE(currentCpf(pessoas), cpfCaio);
    busca->clear();
    QTest::keyClicks(busca, QStringLiteral("99999999999"));
    QTest::keyClick(busca, Qt::Key_Return);
    QCOMPARE(m_ui.messages, (Messages{informacao(QStringLiteral("Nome não encontrado.")),
                                      informacao(QStringLiteral("CPF não encontrado."))}));

    // Leaving the box clears it.
    pessoas->setFocus();
    QVERIFY(busca->text().remove(QRegularExpression(QStringLiteral("[._-]"))).isEmpty());
    click(page.get(), QStringLiteral("CPF:"));
    QVERIFY(buttonNamed(page.get(), QStringLiteral("Nome:")));
}

void TestItemWindows::closeRequests()
{
    const auto page = openEditingPage();
    QSignalSpy closing(page.get(), &TfrmItensFolha::closeRequested);
    click(page.get(), QStringLiteral("Fechar"));
    QTest::keyClick(grid(page.get(), pessoasGrid), Qt::Key_Escape);
    QCOMPARE(closing.count(), 2);
}

void TestItemWindows::externalWindowFromTheItemDialog()
{
    insertItem(cpfAna, FuncaoNenhuma, 0, 0, 1000000);
    const auto page = openEditingPage();
    QString external;
    whenModalShown([&](QWidget *dialog) {
        const auto closer = qScopeGuard([dialog] { dialog->close(); });
        whenModalShown([&](QWidget *inss) {
            const auto innerCloser = qScopeGuard([inss] { inss->close(); });
            external = inss->windowTitle();
            click(inss, QStringLiteral("Fechar"));
        });
        click(dialog, QStringLiteral("Recebimento Externo"));
        QVERIFY(dialog->isVisible());
        click(dialog, QStringLiteral("Cancelar"));
    });
    clickRow(grid(page.get(), participantesGrid), 0, true);
    QCOMPARE(external, QStringLiteral("Cadastro de Contribuições Externas - INSS"));
}

QTEST_MAIN(TestItemWindows)
#include "tst_itemwindows.moc"
