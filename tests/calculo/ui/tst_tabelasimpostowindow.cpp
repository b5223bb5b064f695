// The window "Tabelas de INSS e IR": rows typed into the grids, stored after the checks,
// refusals shown with the row kept as typed, administrators only.
#include "../calculofixture.h"
#include "calculo/tabelasimposto.h"
#include "calculo/ui/tfrmtabelasimposto.h"
#include "scriptedinteraction.h"
#include "windowlookup.h"

#include <QApplication>
#include <QTableWidget>

using namespace kelm;
using namespace kelm::test;

class TestTabelasImpostoWindow : public QObject, CalculoFixture
{
    Q_OBJECT

    ScriptedInteraction m_ui;

    static void digitar(QTableWidget *grade, const QStringList &celulas)
    {
        const int row = grade->currentRow();
        for (int col = 0; col < celulas.size(); ++col)
            grade->setItem(row, col, new QTableWidgetItem(celulas.at(col)));
    }

    QStringList eventos() const
    {
        SqlQuery query(db(), QStringLiteral("SELECT id_evento FROM tbl_audit"));
        query.exec();
        QStringList textos;
        while (query.next())
            textos.append(query.value(0).toString());
        textos.sort();
        return textos;
    }

private Q_SLOTS:
    void init()
    {
        abrir();
        m_ui.clear();
    }
    void cleanup() { fechar(); }

    void listaAsLinhasDaAtualizacao()
    {
        TfrmTabelasImposto janela(*m_dm, m_ui);
        QCOMPARE(janela.grade(TfrmTabelasImposto::Inss)->rowCount(), 3);
        QCOMPARE(janela.grade(TfrmTabelasImposto::Inss)->item(2, 1)->text(), QStringLiteral("2801,56"));
        QCOMPARE(janela.grade(TfrmTabelasImposto::Faixas)->rowCount(), 8);
        QCOMPARE(janela.grade(TfrmTabelasImposto::Faixas)->item(7, 2)->text(), QStringLiteral("27,50"));
    }

    void novasFaixasGravadasJuntas()
    {
        TfrmTabelasImposto janela(*m_dm, m_ui);
        janela.selecionarPagina(TfrmTabelasImposto::Faixas);
        QTableWidget *grade = janela.grade(TfrmTabelasImposto::Faixas);
        // typed out of order: stored ascending
        janela.adicionar();
        digitar(grade, {QStringLiteral("01/02/2024"), QStringLiteral("2826,66"), QStringLiteral("15"),
                        QStringLiteral("381,44")});
        janela.adicionar();
        digitar(grade, {QStringLiteral("01/02/2024"), QStringLiteral("2259,21"), QStringLiteral("7,5"),
                        QStringLiteral("169,44")});
        janela.salvar();
        QVERIFY2(m_ui.messages.isEmpty(), qPrintable(m_ui.messages.value(0).text));
        const calculo::TabelasVigentes t = calculo::TabelasImposto(*m_dm).vigentes(QDate(2024, 3, 1));
        QCOMPARE(t.vigenciaFaixas, QDate(2024, 2, 1));
        QCOMPARE(t.ir.faixas.size(), 2);
        QCOMPARE(t.ir.faixas.first().baseCalculo, reais("2259,21"));
        QCOMPARE(grade->rowCount(), 10);
    }

    // Adicionar, a row typed cell by cell with Tab (the last Tab wraps to the first row), a
    // row changed on another page, then Salvar: both are stored, and nothing else is written.
    void salvarGravaCadaLinhaAlterada()
    {
        TfrmTabelasImposto janela(*m_dm, m_ui);
        janela.show();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        QTableWidget *inss = janela.grade(TfrmTabelasImposto::Inss);
        const int lidas = inss->rowCount();
        janela.adicionar();
        QCOMPARE(inss->currentRow(), lidas);
        QCOMPARE(inss->currentColumn(), 0);
        QCOMPARE(QApplication::focusWidget(), inss);
        // Typed as a person types: the first key opens the cell, Tab goes to the next one.
        for (const QString &celula : {QStringLiteral("01/01/2026"), QStringLiteral("8475,55"), QStringLiteral("14"),
                                      QStringLiteral("20"), QStringLiteral("2")}) {
            for (const QChar c : celula) {
                QWidget *campo = QApplication::focusWidget();
                QVERIFY2(campo == inss || inss->isAncestorOf(campo), qPrintable(celula));
                QTest::keyClick(campo, c.toLatin1());
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(inss->item(lidas, 0)->text(), QStringLiteral("01/01/2026"));
        QCOMPARE(inss->currentRow(), 0);

        janela.selecionarPagina(TfrmTabelasImposto::Ir);
        QTableWidget *ir = janela.grade(TfrmTabelasImposto::Ir);
        const QString vigenciaIr = ir->item(0, 0)->text();
        ir->item(0, 1)->setText(QStringLiteral("150,00"));
        const QStringList antes = eventos();
        click(&janela, QStringLiteral("Salvar"));
        QVERIFY2(m_ui.messages.isEmpty(), qPrintable(m_ui.messages.value(0).text));

        const QList<calculo::LinhaInss> linhasInss = calculo::TabelasImposto(*m_dm).linhasInss();
        QCOMPARE(linhasInss.size(), lidas + 1);
        const calculo::LinhaInss &nova = linhasInss.last();
        QCOMPARE(nova.vigencia, QDate(2026, 1, 1));
        QCOMPARE(nova.teto, reais("8475,55"));
        QCOMPARE(nova.aliquota, reais("14"));
        QCOMPARE(nova.encargo, reais("20"));
        QCOMPARE(nova.segAcidente, reais("2"));
        QCOMPARE(calculo::TabelasImposto(*m_dm).linhasIr().first().deducaoDependente, reais("150"));
        // The rows left as read are not written again.
        QStringList novos = eventos();
        for (const QString &evento : antes)
            novos.removeOne(evento);
        QCOMPARE(novos, (QStringList{QStringLiteral("Tabela de INSS gravada; Vigência: 01/01/2026;"),
                                     QStringLiteral("Tabela de IR gravada; Vigência: ") + vigenciaIr + u';'}));
        QVERIFY(janela.linhasPendentes().isEmpty());
    }

    // Closing with a typed row not stored asks first, naming the row; "Não" keeps the window.
    void fecharComLinhaNaoGravada()
    {
        TfrmTabelasImposto janela(*m_dm, m_ui);
        janela.show();
        QTableWidget *inss = janela.grade(TfrmTabelasImposto::Inss);
        janela.adicionar();
        digitar(inss, {QStringLiteral("01/01/2026"), QStringLiteral("8475,55")});
        const QString pergunta = QStringLiteral("Estas linhas foram digitadas ou alteradas e não foram gravadas:\n"
                                                "INSS: linha %1\n\nDeseja fechar sem gravá-las?")
                                     .arg(inss->rowCount());
        m_ui.confirmAnswers = QQueue<bool>({false, true});
        janela.reject();
        QVERIFY(janela.isVisible());
        janela.reject();
        QVERIFY(!janela.isVisible());
        QCOMPARE(m_ui.texts(), (QStringList{pergunta, pergunta}));
        QCOMPARE(calculo::TabelasImposto(*m_dm).linhasInss().size(), inss->rowCount() - 1);
    }

    void vigenciaRepetidaRecusada()
    {
        TfrmTabelasImposto janela(*m_dm, m_ui);
        QTableWidget *grade = janela.grade(TfrmTabelasImposto::Inss);
        janela.adicionar();
        digitar(grade, {QStringLiteral("01/04/2006"), QStringLiteral("3000"), QStringLiteral("11"),
                        QStringLiteral("20"), QStringLiteral("2")});
        janela.salvar();
        QCOMPARE(m_ui.messages.size(), 1);
        QVERIFY(m_ui.messages.first().text.startsWith(
            QStringLiteral("Já existe uma linha da tabela de INSS vigente a partir de 01/04/2006")));
        // the typed row stays for correction
        QCOMPARE(grade->rowCount(), 4);
        QCOMPARE(calculo::TabelasImposto(*m_dm).linhasInss().size(), 3);
    }

    void valorInvalidoRecusado()
    {
        TfrmTabelasImposto janela(*m_dm, m_ui);
        janela.selecionarPagina(TfrmTabelasImposto::Ir);
        janela.adicionar();
        digitar(janela.grade(TfrmTabelasImposto::Ir), {QStringLiteral("01/01/2024"), QStringLiteral("189.59")});
        janela.salvar();
        QCOMPARE(m_ui.messages.size(), 1);
        QCOMPARE(m_ui.messages.first().text,
                 QStringLiteral("Valor inválido em \"Dedução por dependente\" na linha 5: 189.59"));
    }

    void usuarioComumNaoAbre()
    {
        m_dm->iniciarSessao(QStringLiteral("rui"), NivelUsuario);
        abrirTabelasImposto(*m_dm, m_ui, nullptr);
        QCOMPARE(m_ui.messages.size(), 1);
        QCOMPARE(m_ui.messages.first().text,
                 QStringLiteral("Você não tem permissões para alterar as Tabelas de INSS e IR."));
    }
};

QTEST_MAIN(TestTabelasImpostoWindow)
#include "tst_tabelasimpostowindow.moc"
