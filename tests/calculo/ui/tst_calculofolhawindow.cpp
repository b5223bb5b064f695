// The sheet window's two commands: the preview of the calculation, printable, that writes
// only when confirmed, and the closing dialog with the planned dates offered, typed like
// every date and confirmed with the sheet and both dates named.
#include "../calculofixture.h"
#include "common/registertypes.h"
#include "payroll/ui/tfrmcalculofolha.h"
#include "payroll/ui/tfrmfechafolha.h"
#include "payroll/ui/tfrmfolhapag.h"
#include "scriptedinteraction.h"
#include "windowlookup.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>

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
        m_ui.clear();
        m_ui.confirmAnswers = QQueue<bool>({true});
        QString pagamento;
        QString liquidacao;
        whenModalShown([&](QWidget *janela) {
            pagamento = fieldNamed(janela, QStringLiteral("Data de pagamento definitiva"))->text();
            liquidacao = fieldNamed(janela, QStringLiteral("Data de liquidação definitiva"))->text();
            click(janela, QStringLiteral("Fechar folha"));
        });
        QVERIFY(fecharFolha(*m_dm, m_ui, m_folha, nullptr));
        QCOMPARE(pagamento, QStringLiteral("08/03/2024"));
        QCOMPARE(liquidacao, QStringLiteral("06/03/2024"));
        QVERIFY(fechada());
    }

    // The dates are typed as on every other date field (digits only, the mask adds the
    // slashes), and nothing is closed before the person has read the sheet and both dates.
    void datasDigitadasEConfirmadas_data()
    {
        QTest::addColumn<QString>("pagamento");
        QTest::addColumn<QString>("liquidacao");
        QTest::addColumn<bool>("resposta");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("dtPagDef");
        const QString pergunta = QStringLiteral(
            "confirm:Fechar a folha %1 - FOLHA DE MARÇO com pagamento em 20/03/2024 e liquidação em "
            "18/03/2024?\n\nFechada, a folha passa às declarações e listagens por essas datas e só "
            "volta a ser alterada se um administrador usar \"Abrir Folha\".");
        QTest::newRow("typed and confirmed") << QStringLiteral("20032024") << QStringLiteral("18032024")
                                             << true << pergunta << QStringLiteral("2024-03-20 00:00:00");
        QTest::newRow("declined") << QStringLiteral("20032024") << QStringLiteral("18032024") << false
                                  << pergunta << QString();
        QTest::newRow("a day that does not exist")
            << QStringLiteral("31022024") << QStringLiteral("18032024") << true
            << QStringLiteral(
                   "error:A data de pagamento definitiva digitada (31/02/2024) não existe. Digite-a como "
                   "dd/mm/aaaa.")
            << QString();
        QTest::newRow("left empty") << QString() << QStringLiteral("18032024") << true
                                    << QStringLiteral(
                                           "error:Digite a data de pagamento definitiva (dd/mm/aaaa).")
                                    << QString();
    }

    void datasDigitadasEConfirmadas()
    {
        QFETCH(QString, pagamento);
        QFETCH(QString, liquidacao);
        QFETCH(bool, resposta);
        QFETCH(QString, mensagem);
        QFETCH(QString, dtPagDef);
        whenModalShown([](QWidget *janela) { click(janela, QStringLiteral("Gravar")); });
        QVERIFY(calcularRetencoes(*m_dm, m_ui, m_folha, nullptr));
        m_ui.clear();
        m_ui.confirmAnswers = QQueue<bool>({resposta});
        QString primeira;
        bool aindaAberto = false;
        whenModalShown([&](QWidget *janela) {
            for (const auto &[campo, texto] :
                 {std::pair(QStringLiteral("Data de pagamento definitiva"), pagamento),
                  std::pair(QStringLiteral("Data de liquidação definitiva"), liquidacao)}) {
                QLineEdit *data = fieldNamed(janela, campo);
                QVERIFY(data);
                data->setFocus();
                data->selectAll();
                QTest::keyClick(data, Qt::Key_Delete);
                QTest::keyClick(data, Qt::Key_Home);
                QTest::keyClicks(data, texto);
            }
            click(janela, QStringLiteral("Fechar folha"));
            aindaAberto = janela->isVisible();
            if (aindaAberto)
                click(janela, QStringLiteral("Cancelar"));
        });
        const bool fechou = fecharFolha(*m_dm, m_ui, m_folha, nullptr);
        QVERIFY(!m_ui.messages.isEmpty());
        QCOMPARE(m_ui.messages.first().kind + u':' + m_ui.messages.first().text,
                 mensagem.contains(u'%') ? mensagem.arg(m_folha) : mensagem);
        QCOMPARE(fechou, !dtPagDef.isEmpty());
        QCOMPARE(aindaAberto, dtPagDef.isEmpty());
        QCOMPARE(fechada(), !dtPagDef.isEmpty());
        if (fechou)
            QCOMPARE(SqlQuery(db(), QStringLiteral("SELECT dtPagDef FROM tbl_folha WHERE cod_folha = :f"))
                         .bind(QStringLiteral("f"), m_folha)
                         .scalar()
                         .toString(),
                     dtPagDef);
    }

    void recusaDeixaODialogoAberto()
    {
        m_ui.confirmAnswers = QQueue<bool>({true});
        bool aindaAberto = false;
        whenModalShown([&](QWidget *janela) {
            click(janela, QStringLiteral("Fechar folha"));
            aindaAberto = janela->isVisible();
            click(janela, QStringLiteral("Cancelar"));
        });
        QVERIFY(!fecharFolha(*m_dm, m_ui, m_folha, nullptr));
        QVERIFY(aindaAberto);
        QCOMPARE(m_ui.messages.size(), 2);
        QCOMPARE(m_ui.messages.at(1).kind, QStringLiteral("error"));
        QVERIFY(m_ui.messages.at(1).text.contains(QStringLiteral("11111111111 - ANA")));
        QVERIFY(!fechada());
    }

    // The sheet list says where the sheet stands: open, calculated (with the sums written),
    // closed with its definitive dates.
    void listaMostraSituacaoDatasESomas()
    {
        const auto linha = [this]() {
            TfrmFolhaPag janela(*m_dm, m_ui);
            auto *lista = fieldNamed<QTableWidget>(&janela, QStringLiteral("Folhas de Pagamento"));
            QStringList celulas;
            for (int column = 4; column < lista->columnCount(); ++column)
                celulas.append(lista->item(0, column)->text());
            return celulas.join(u'|');
        };
        QCOMPARE(linha(), QStringLiteral("Aberta|08/03/2024|06/03/2024|1.000,00|0,00|0,00|0,00"));
        whenModalShown([](QWidget *janela) { click(janela, QStringLiteral("Gravar")); });
        QVERIFY(calcularRetencoes(*m_dm, m_ui, m_folha, nullptr));
        // 1.000,00 gross; INSS 11 % = 110,00; base 890,00 below the first IR bracket: IR 0,00.
        QCOMPARE(linha(), QStringLiteral("Calculada|08/03/2024|06/03/2024|1.000,00|110,00|0,00|890,00"));
        m_ui.confirmAnswers = QQueue<bool>({true});
        whenModalShown([](QWidget *janela) { click(janela, QStringLiteral("Fechar folha")); });
        QVERIFY(fecharFolha(*m_dm, m_ui, m_folha, nullptr));
        QCOMPARE(linha(), QStringLiteral("Fechada|08/03/2024|06/03/2024|1.000,00|110,00|0,00|890,00"));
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
