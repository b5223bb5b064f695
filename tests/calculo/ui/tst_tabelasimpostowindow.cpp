// The window "Tabelas de INSS e IR": rows typed into the grids, stored after the checks,
// refusals shown with the row kept as typed, administrators only.
#include "../calculofixture.h"
#include "calculo/tabelasimposto.h"
#include "calculo/ui/tfrmtabelasimposto.h"
#include "scriptedinteraction.h"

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
