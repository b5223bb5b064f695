#include "payroll/ui/tfrmfechafolha.h"

#include "calculo/fechamentofolha.h"
#include "common/interaction.h"
#include "session/accesspolicy.h"
#include "session/tdmprincipal.h"
#include "widgets/guarded.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelm
{

namespace
{

QDateEdit *campoData(const QString &nome, const QDate &data, QWidget *parent)
{
    auto *campo = new QDateEdit(parent);
    campo->setObjectName(nome);
    campo->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    campo->setCalendarPopup(true);
    campo->setDate(data.isValid() ? data : QDate::currentDate());
    return campo;
}

} // namespace

TfrmFechaFolha::TfrmFechaFolha(TdmPrincipal &dm, Interaction &ui, int codFolha, QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_ui(ui)
    , m_codFolha(codFolha)
{
    setObjectName(QStringLiteral("frmFechaFolha"));
    setWindowTitle(QStringLiteral("Registrar pagamento / Fechar folha %1").arg(codFolha));
    calculo::DatasFechamento previstas;
    guarded(m_ui, [&] { previstas = calculo::FechamentoFolha(m_dm, m_ui).datasPrevistas(codFolha); });
    m_pagamento = campoData(QStringLiteral("pagamento"), previstas.pagamento, this);
    m_liquidacao = campoData(QStringLiteral("liquidacao"), previstas.liquidacao, this);

    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Data de pagamento definitiva:"), m_pagamento);
    campos->addRow(QStringLiteral("Data de liquidação definitiva:"), m_liquidacao);
    auto *botoes = new QDialogButtonBox(this);
    botoes->addButton(QStringLiteral("&Fechar folha"), QDialogButtonBox::AcceptRole);
    botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    connect(botoes, &QDialogButtonBox::accepted, this, &TfrmFechaFolha::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addWidget(botoes);
}

void TfrmFechaFolha::accept()
{
    bool fechada = false;
    // A refusal leaves the dialog open with the dates typed.
    if (!guarded(m_ui, [&] {
            fechada = calculo::FechamentoFolha(m_dm, m_ui).fechar(m_codFolha,
                                                                  {m_pagamento->date(), m_liquidacao->date()});
        }))
        return;
    if (!fechada)
        return;
    m_ui.information(QStringLiteral("Folha %1 fechada.").arg(m_codFolha));
    QDialog::accept();
}

bool fecharFolha(TdmPrincipal &dm, Interaction &ui, int codFolha, QWidget *parent)
{
    if (!checkAccess(dm.nivelAcessoAtual(), GuardedOperation::FecharFolha, ui))
        return false;
    TfrmFechaFolha janela(dm, ui, codFolha, parent);
    return janela.exec() == QDialog::Accepted;
}

} // namespace kelm
