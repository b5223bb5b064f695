#include "session/ui/tfrmtrocasenha.h"

#include "common/interaction.h"
#include "session/login.h"
#include "session/tdmprincipal.h"
#include "widgets/fieldsupport.h"
#include "widgets/guarded.h"
#include "widgets/typingguard.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelm
{

namespace
{

QLineEdit *passwordField(QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    // The upper bound of the password length is this limit; the core checks the lower one.
    setLengthLimit(field, 25);
    convertTypedLetters(field, LetterCase::Lower);
    echoAsAsterisks(field);
    return field;
}

} // namespace

// The data module is not needed here: the caller stores the password.
TfrmTrocaSenha::TfrmTrocaSenha(TdmPrincipal &, Interaction &ui, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_ui(ui)
{
    setWindowTitle(QStringLiteral("Troca de Senha:"));

    auto *form = new QFormLayout;
    m_first = passwordField(this);
    m_second = passwordField(this);
    addCaptionedRow(form, CampoNovaSenha, m_first);
    addCaptionedRow(form, CampoRedigiteSenha, m_second);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    // Esc rejects the dialog as "Cancelar" does.
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    connect(ok, &QPushButton::clicked, this, &TfrmTrocaSenha::ok);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancelar);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_first->setFocus();
}

void TfrmTrocaSenha::ok()
{
    if (const auto refused = validateNewPassword(m_first->text(), m_second->text())) {
        m_ui.error(refused->message);
        if (QWidget *field = fieldByCaption(this, refused->field))
            field->setFocus();
        return;
    }
    m_newPassword = m_first->text().trimmed();
    // Success is said by whoever stores the password, once it is stored.
    accept();
}

std::optional<QString> askNewPassword(TdmPrincipal &dm, Interaction &ui, QWidget *parent)
{
    TfrmTrocaSenha dialog(dm, ui, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.newPassword();
}

bool runPasswordChange(TdmPrincipal &dm, Interaction &ui, QWidget *parent)
{
    const std::optional<QString> chosen = askNewPassword(dm, ui, parent);
    if (!chosen)
        return false;
    return guarded(ui, [&] {
        storePassword(dm, dm.usuarioAtual(), *chosen);
        ui.information(MensagemSenhaAlterada);
    });
}

} // namespace kelm
