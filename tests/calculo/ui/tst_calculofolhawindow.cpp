// The sheet window's two commands: the preview of the calculation, printable, that writes
// only when confirmed, and the closing dialog with the planned dates offered.
#include "../calculofixture.h"
#include "common/registertypes.h"
#include "payroll/ui/tfrmcalculofolha.h"
#include "payroll/ui/tfrmfechafolha.h"
#include "scriptedinteraction.h"
#include "windowlookup.h"

#include <QApplication>
#include <QDateEdit>
#include <QPlainTextEdit>

using namespace kelm;
using namespace kelm::test;

namespace
{
const QString Cpf = QStringLiteral("11111111111");
}

class TestCalculoFolhaWindow : public QObject, CalculoFixture
{
    Q_OBJECT

    ScriptedInteraction m_ui;

    bool fechada()
    {
        return SqlQuery(db(), QStringLiteral("SELECT fechada_folha FROM tbl_folha WHERE cod_folha = :f"))
                   .bind(QStringLiteral("f"), m_folha)
                   .scalar()
                   .toInt() == 1;
    }

private Q_SLOTS:
    void init()
    {
        abrir();
        pessoa(Cpf, QStringLiteral("ANA"), TipoCadastro::Autonomo);
        item(m_folha, Cpf, TipoCadastro::Autonomo, reais("1000"));
        m_ui.clear();
    }
    void cleanup() { fechar(); }

    void previaImprimeEGravaQuandoConfirmada()
    {
        QString texto;
        whenModalShown([&](QWidget *janela) {
            QVERIFY(janela);
            texto = janela->findChild<QPlainTextEdit *>(QStringLiteral("memoria"))->toPlainText();
            click(janela, QStringLiteral("Imprimir"));
            click(janela, QStringLiteral("Gravar"));
        });
        QVERIFY(calcularRetencoes(*m_dm, m_ui, m_folha, nullptr));
        QVERIFY(texto.contains(QStringLiteral("Memória de cálculo da folha %1").arg(m_folha)));
        QCOMPARE(m_ui.previews, 1);
        // 1000,00 − 11 % (110,00); base 890,00 below the first bracket
        QCOMPARE(valor(Cpf, QStringLiteral("salliq_itemfolha")), reais("890"));
        QCOMPARE(m_ui.messages.size(), 1);
        QCOMPARE(m_ui.messages.last().text, QStringLiteral("Retenções gravadas: 1 item(ns) calculado(s)."));
    }

    void cancelarNaoGrava()
    {
        whenModalShown([](QWidget *janela) { click(janela, QStringLiteral("Cancelar")); });
        QVERIFY(!calcularRetencoes(*m_dm, m_ui, m_folha, nullptr));
        QCOMPARE(valor(Cpf, QStringLiteral("salliq_itemfolha")), Money());
    }

    void fechamentoOfereceAsDatasPrevistas()
    {
        whenModalShown([](QWidget *janela) { click(janela, QStringLiteral("Gravar")); });
        QVERIFY(calcularRetencoes(*m_dm, m_ui, m_folha, nullptr));
        QDate pagamento;
        QDate liquidacao;
        whenModalShown([&](QWidget *janela) {
            pagamento = janela->findChild<QDateEdit *>(QStringLiteral("pagamento"))->date();
            liquidacao = janela->findChild<QDateEdit *>(QStringLiteral("liquidacao"))->date();
            click(janela, QStringLiteral("Fechar folha"));
        });
        QVERIFY(fecharFolha(*m_dm, m_ui, m_folha, nullptr));
        QCOMPARE(pagamento, QDate(2024, 3, 8));
        QCOMPARE(liquidacao, QDate(2024, 3, 6));
        QVERIFY(fechada());
    }

    void recusaDeixaODialogoAberto()
    {
        bool aindaAberto = false;
        whenModalShown([&](QWidget *janela) {
            click(janela, QStringLiteral("Fechar folha"));
            aindaAberto = janela->isVisible();
            click(janela, QStringLiteral("Cancelar"));
        });
        QVERIFY(!fecharFolha(*m_dm, m_ui, m_folha, nullptr));
        QVERIFY(aindaAberto);
        QCOMPARE(m_ui.messages.first().kind, QStringLiteral("error"));
        QVERIFY(m_ui.messages.first().text.contains(QStringLiteral("11111111111 - ANA")));
        QVERIFY(!fechada());
    }

    void usuarioComumNaoFecha()
    {
        m_dm->iniciarSessao(QStringLiteral("rui"), NivelUsuario);
        QVERIFY(!fecharFolha(*m_dm, m_ui, m_folha, nullptr));
        QCOMPARE(m_ui.messages.size(), 1);
        QCOMPARE(m_ui.messages.first().text,
                 QStringLiteral("Você não tem permissões para Fechar uma Folha de Pagamento."));
    }
};

QTEST_MAIN(TestCalculoFolhaWindow)
#include "tst_calculofolhawindow.moc"
