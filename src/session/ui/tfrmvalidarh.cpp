#include "session/ui/tfrmvalidarh.h"

#include "common/interaction.h"
#include "session/dbrhswitch.h"
#include "widgets/editbuttons.h"
#include "widgets/fieldsupport.h"
#include "widgets/guarded.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelm
{

TfrmValidaRh::TfrmValidaRh(TdmPrincipal &dm, Interaction &ui, QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_ui(ui)
{
    setWindowTitle(QStringLiteral("Validação da Pessoa no RH"));
    setModal(true);

    auto *texto = new QLabel(
        QStringLiteral("Ativar/Desativar validação para servidor ativo MERQ no banco de dados do RH."), this);
    texto->setWordWrap(true);

    m_impedir = new QCheckBox(QStringLiteral("Impedir validação no banco de dados RH"), this);
    setHint(m_impedir, QStringLiteral("Marque a opção para NÃO realizar a validação"));
    // The stored value, not the in-memory flag: another copy may have changed it.
    guarded(m_ui, [&] { m_impedir->setChecked(DbRhSwitch(m_dm).read()); });

    auto *salvar = new QPushButton(QStringLiteral("Salvar"), this);
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
    salvar->setAutoDefault(false);
    fechar->setAutoDefault(false);
    connect(salvar, &QPushButton::clicked, this, &TfrmValidaRh::salvar);
    addDialogEditShortcuts(this, salvar, nullptr);
    // Nothing is written until "Salvar", so closing discards an unsaved change.
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(salvar);
    buttons->addWidget(fechar);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(texto);
    layout->addWidget(m_impedir);
    layout->addLayout(buttons);
}

void TfrmValidaRh::salvar()
{
    if (!guarded(m_ui, [&] { DbRhSwitch(m_dm).save(m_impedir->isChecked()); }))
        return;
    m_ui.plain(QStringLiteral("REGISTRO FOI SALVO COM SUCESSO!"));
}

} // namespace kelm
