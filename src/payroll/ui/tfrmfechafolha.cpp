#include "payroll/ui/tfrmfechafolha.h"

#include "calculo/fechamentofolha.h"
#include "common/interaction.h"
#include "payroll/tdmfolha.h"
#include "payroll/ui/tfrmfolhapag_campodata.h"
#include "session/accesspolicy.h"
#include "session/tdmprincipal.h"
#include "util/dates.h"
#include "widgets/fieldsupport.h"
#include "widgets/guarded.h"
#include "widgets/windowkeys.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kelm
{

namespace
{

const QString CampoPagamento = QStringLiteral("Data de pagamento definitiva");
const QString CampoLiquidacao = QStringLiteral("Data de liquidação definitiva");

// Typed like every date of the sheet window; a date that does not exist is refused, not
// turned into today, since it closes the sheet.
CampoData *campoData(const QString &nome, const QDate &data, QWidget *parent)
{
    auto *campo = new CampoData({}, parent);
    campo->setObjectName(nome);
    campo->setDate(data);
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
    guarded(m_ui, [&] {
        previstas = calculo::FechamentoFolha(m_dm, m_ui).datasPrevistas(codFolha);
        if (const std::optional<Folha> folha = TdmFolha(m_dm, m_ui).ler(codFolha))
            m_nomeFolha = folha->nome;
    });
    m_pagamento = campoData(QStringLiteral("pagamento"), previstas.pagamento, this);
    m_liquidacao = campoData(QStringLiteral("liquidacao"), previstas.liquidacao, this);

    auto *campos = new QFormLayout;
    addCaptionedRow(campos, CampoPagamento, m_pagamento);
    addCaptionedRow(campos, CampoLiquidacao, m_liquidacao);
    auto *botoes = new QDialogButtonBox(this);
    botoes->addButton(QStringLiteral("&Fechar folha"), QDialogButtonBox::AcceptRole);
    botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    connect(botoes, &QDialogButtonBox::accepted, this, &TfrmFechaFolha::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addWidget(botoes);
    setGuidePage(this, QStringLiteral("fechamento"));
}

std::optional<QDate> TfrmFechaFolha::dataDigitada(CampoData *campo, const QString &nome)
{
    const QDate data = campo->date();
    if (data.isValid())
        return data;
    const QString digitado = campo->text();
    const bool vazio = std::none_of(digitado.cbegin(), digitado.cend(), [](QChar c) { return c.isDigit(); });
    m_ui.error(vazio ? QStringLiteral("Digite a %1 (dd/mm/aaaa).").arg(nome.toLower())
                     : QStringLiteral("A %1 digitada (%2) não existe. Digite-a como dd/mm/aaaa.")
                           .arg(nome.toLower(), digitado));
    campo->setFocus();
    campo->selectAll();
    return std::nullopt;
}

void TfrmFechaFolha::accept()
{
    const std::optional<QDate> pagamento = dataDigitada(m_pagamento, CampoPagamento);
    if (!pagamento)
        return;
    const std::optional<QDate> liquidacao = dataDigitada(m_liquidacao, CampoLiquidacao);
    if (!liquidacao)
        return;
    const QString folha = m_nomeFolha.isEmpty() ? QString::number(m_codFolha)
                                                : QStringLiteral("%1 - %2").arg(m_codFolha).arg(m_nomeFolha);
    if (!m_ui.confirm(QStringLiteral("Fechar a folha %1 com pagamento em %2 e liquidação em %3?\n\n"
                                     "Fechada, a folha passa às declarações e listagens por essas datas e "
                                     "só volta a ser alterada se um administrador usar \"Abrir Folha\".")
                          .arg(folha, dates::toDisplay(*pagamento), dates::toDisplay(*liquidacao))))
        return;
    bool fechada = false;
    // A refusal leaves the dialog open with the dates typed.
    if (!guarded(m_ui, [&] {
            fechada = calculo::FechamentoFolha(m_dm, m_ui).fechar(m_codFolha, {*pagamento, *liquidacao});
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
