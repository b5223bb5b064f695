// The window "Isenção de IR por tipo de cadastro": the boxes as stored, a changed box saved with
// its audit event, closing with a change not saved asks first, administrators only.
#include "../calculofixture.h"
#include "calculo/isencaoirtipo.h"
#include "calculo/ui/tfrmisencaoir.h"
#include "common/registertypes.h"
#include "scriptedinteraction.h"

#include <QTableWidget>

using namespace kelm;
using namespace kelm::test;

class TestIsencaoIrWindow : public QObject, CalculoFixture
{
    Q_OBJECT

    ScriptedInteraction m_ui;

    static QTableWidgetItem *caixa(const TfrmIsencaoIr &janela, const QString &tipo)
    {
        QTableWidget *grade = janela.grade();
        for (int row = 0; row < grade->rowCount(); ++row)
            if (grade->item(row, 0)->text() == tipo)
                return grade->item(row, 1);
        return nullptr;
    }

private Q_SLOTS:
    void init()
    {
        abrir();
        m_ui.clear();
    }
    void cleanup()
    {
        m_ui.verifyAllUsed();
        fechar();
    }

    void salvarGravaACaixaAlterada()
    {
        TfrmIsencaoIr janela(*m_dm, m_ui);
        QTableWidgetItem *saude = caixa(janela, TipoCadastro::ResidenteAreaSaude);
        QVERIFY(saude);
        QCOMPARE(saude->checkState(), Qt::Checked);
        QCOMPARE(caixa(janela, TipoCadastro::Autonomo)->checkState(), Qt::Unchecked);
        saude->setCheckState(Qt::Unchecked);
        QCOMPARE(janela.alterados(), QStringList{TipoCadastro::ResidenteAreaSaude});
        janela.salvar();
        QVERIFY2(m_ui.messages.isEmpty(), qPrintable(m_ui.messages.value(0).text));
        QVERIFY(janela.alterados().isEmpty());
        QVERIFY(auditRows(*m_dm).contains(
            QStringLiteral("ana | ALTERAÇÃO da isenção de IR do tipo de cadastro; "
                           "Tipo: RESIDENTE DA ÁREA DA SAÚDE; Isento de IR: não;")));
        // now withheld
        QVERIFY(calculo::RegrasTipos(db()).regra(TipoCadastro::ResidenteAreaSaude)->ir);
    }

    void fecharComAlteracaoPergunta()
    {
        TfrmIsencaoIr janela(*m_dm, m_ui);
        caixa(janela, TipoCadastro::Autonomo)->setCheckState(Qt::Checked);
        m_ui.confirmAnswers.enqueue(false);
        janela.reject();
        QCOMPARE(m_ui.messages.size(), 1);
        QCOMPARE(m_ui.messages.first().kind, QStringLiteral("confirm"));
        QVERIFY(calculo::RegrasTipos(db()).regra(TipoCadastro::Autonomo)->ir);
    }

    void recusaQuemNaoEAdministrador()
    {
        m_dm->iniciarSessao(QStringLiteral("rui"), NivelUsuario);
        abrirIsencaoIr(*m_dm, m_ui, nullptr);
        QCOMPARE(m_ui.messages.size(), 1);
        QCOMPARE(m_ui.messages.first(),
                 (ScriptedInteraction::Message{
                     QStringLiteral("error"),
                     QStringLiteral(
                         "Você não tem permissões para alterar a isenção de IR dos tipos de cadastro.")}));
    }
};

QTEST_MAIN(TestIsencaoIrWindow)
#include "tst_isencaoirwindow.moc"
