#include "session/ui/tfrmsetor.h"

#include "common/interaction.h"
#include "session/sectorsettings.h"
#include "session/tdmprincipal.h"
#include "widgets/editbuttons.h"
#include "widgets/fieldsupport.h"
#include "widgets/guarded.h"
#include "widgets/mdichild.h"
#include "widgets/phonefield.h"
#include "widgets/typingguard.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelm
{

TfrmSetor::TfrmSetor(TdmPrincipal &dm, Interaction &ui, QWidget *parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_ui(ui)
{
    setWindowTitle(QStringLiteral("Informações do Setor"));

    auto *heading = new QLabel(QStringLiteral("INFORMAÇÕES DO SETOR"), this);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.4);
    heading->setFont(headingFont);

    auto *box = new QGroupBox(
        QStringLiteral("Informações Gerais (informações para relatórios e comprovantes)"), this);
    auto *form = new QFormLayout(box);
    m_nome = addField(form, QStringLiteral("Nome do Setor"),
                      QStringLiteral("Nome do Setor Utilizador deste sistema."));
    m_endereco = addField(form, QStringLiteral("Endereço do Setor"),
                          QStringLiteral("Endereço do Setor Utilizador deste sistema."));
    m_telefone = addField(form, QStringLiteral("Telefone do Setor"),
                          QStringLiteral("Telefone do Setor Utilizador deste sistema."));
    setLengthLimit(m_nome, SectorSettings::TamanhoNome);
    setLengthLimit(m_endereco, SectorSettings::TamanhoEndereco);
    convertTypedLetters(m_nome, LetterCase::Upper);
    convertTypedLetters(m_endereco, LetterCase::Upper);
    formatAsPhone(m_telefone);

    auto *calculo = new QGroupBox(QStringLiteral("Cálculo das retenções"), this);
    auto *calculoLayout = new QVBoxLayout(calculo);
    m_dispensaIr = new QCheckBox(QStringLiteral("Dispensar retenção de IR até R$ 10,00"), calculo);
    setHint(m_dispensaIr,
            QStringLiteral("Não retém o IR de R$ 10,00 ou menos numa folha; o valor entra na soma "
                           "do mês e é retido na próxima folha do mês."));
    calculoLayout->addWidget(m_dispensaIr);
    connect(m_dispensaIr, &QCheckBox::toggled, this, [this] { setEditing(true); });

    m_salvar = new QPushButton(QStringLiteral("Salvar"), this);
    setHint(m_salvar, QStringLiteral("Salva as alterações para as variáveis."));
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    setHint(m_cancelar, QStringLiteral("Descarta as alterações para as variáveis."));
    m_fechar = new QPushButton(QStringLiteral("Fechar"), this);
    setHint(m_fechar, QStringLiteral("Fecha o formulário."));
    connect(m_salvar, &QPushButton::clicked, this, &TfrmSetor::salvar);
    connect(m_cancelar, &QPushButton::clicked, this, &TfrmSetor::cancelar);
    connect(m_fechar, &QPushButton::clicked, this, [this] { closeMdiChild(this); });

    // Ctrl+S and Esc belong to this window only, not to the whole workspace.
    addEditShortcuts(this, m_salvar, m_cancelar, &m_ui);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_salvar);
    buttons->addWidget(m_cancelar);
    buttons->addWidget(m_fechar);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(box);
    layout->addWidget(calculo);
    layout->addStretch();
    layout->addLayout(buttons);

    carregar();
}

QLineEdit *TfrmSetor::addField(QFormLayout *form, const QString &caption, const QString &hint)
{
    auto *field = new QLineEdit(this);
    addCaptionedRow(form, caption, field);
    setHint(field, hint);
    connect(field, &QLineEdit::textEdited, this, [this] { setEditing(true); });
    return field;
}

void TfrmSetor::carregar()
{
    SectorInfo info;
    guarded(m_ui, [&] {
        const SectorSettings settings(m_dm.connection());
        info = settings.read();
        m_dispensaIrGravada = settings.dispensaIrAte10();
    });
    m_dispensaIr->setChecked(m_dispensaIrGravada);
    m_nome->setText(info.nome);
    m_endereco->setText(info.endereco);
    m_telefone->setText(phoneDisplay(info.telefone));
    setEditing(false);
}

bool TfrmSetor::salvar()
{
    if (!guarded(m_ui, [&] {
            SectorSettings settings(m_dm.connection(), SessionAudit(m_dm));
            settings.write({m_nome->text(), m_endereco->text(), m_telefone->text()});
            if (m_dispensaIr->isChecked() != m_dispensaIrGravada)
                settings.setDispensaIrAte10(m_dispensaIr->isChecked());
        }))
        return false;
    carregar();
    return true;
}

void TfrmSetor::cancelar()
{
    carregar();
}

void TfrmSetor::setEditing(bool editing)
{
    m_editing = editing;
    m_salvar->setEnabled(editing);
    m_cancelar->setEnabled(editing);
}

void TfrmSetor::closeEvent(QCloseEvent *event)
{
    if (m_editing) {
        if (m_ui.confirm(QStringLiteral("Deseja salvar as alterações?"))) {
            // A refused write keeps the window open with what was typed.
            if (!salvar()) {
                event->ignore();
                return;
            }
        } else {
            cancelar();
        }
    }
    event->accept();
}

} // namespace kelm
