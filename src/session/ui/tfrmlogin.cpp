#include "session/ui/tfrmlogin.h"

#include "common/interaction.h"
#include "session/tdmprincipal.h"
#include "session/users.h"
#include "widgets/fieldsupport.h"
#include "widgets/guarded.h"
#include "widgets/typingguard.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelm
{

namespace
{

constexpr int TamanhoCampo = 25;

QLineEdit *loginField(QWidget *parent, const QString &hint)
{
    auto *field = new QLineEdit(parent);
    setLengthLimit(field, TamanhoCampo);
    convertTypedLetters(field, LetterCase::Lower);
    setHint(field, hint);
    return field;
}

} // namespace

TfrmLogin::TfrmLogin(TdmPrincipal &dm, Interaction &ui, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_dm(dm)
    , m_ui(ui)
{
    setWindowTitle(QStringLiteral("KELM - Sistema de Pagamento"));

    auto *group = new QGroupBox(QStringLiteral("Fazer Login"), this);
    auto *form = new QFormLayout(group);
    m_user = loginField(group, QStringLiteral("Nome do Usuário"));
    m_password = loginField(group, QStringLiteral("Senha do Usuário"));
    echoAsAsterisks(m_password);
    addCaptionedRow(form, CampoUsuario, m_user);
    addCaptionedRow(form, CampoSenha, m_password);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    connect(ok, &QPushButton::clicked, this, &TfrmLogin::ok);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancelar);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    layout->addWidget(new QLabel(QStringLiteral("Versão: ") + QStringLiteral(KELM_VERSION), this));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_user->setFocus();
}

QString TfrmLogin::user() const
{
    return m_user->text().trimmed();
}

void TfrmLogin::ok()
{
    if (!guarded(m_ui, [&] { m_result = attemptLogin(m_dm, m_user->text(), m_password->text(), m_ui); }))
        m_result = {};
    if (m_result.accepted)
        accept();
}

} // namespace kelm
