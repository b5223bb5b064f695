#include "session/ui/tfrmsenhabanco.h"

#include "db/dberror.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelm
{

TfrmSenhaBanco::TfrmSenhaBanco(const QString &motivo, const QString &usuario, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Senha do banco de dados"));
    auto *layout = new QVBoxLayout(this);
    auto *texto = new QLabel(motivo, this);
    texto->setObjectName(QStringLiteral("motivo"));
    texto->setWordWrap(true);
    layout->addWidget(texto);

    auto *campos = new QFormLayout;
    auto *conta = new QLabel(usuario, this);
    conta->setObjectName(QStringLiteral("usuario"));
    campos->addRow(QStringLiteral("Usuário:"), conta);
    m_senha = new QLineEdit(this);
    m_senha->setObjectName(QStringLiteral("senha"));
    m_senha->setEchoMode(QLineEdit::Password);
    campos->addRow(QStringLiteral("Senha:"), m_senha);
    layout->addLayout(campos);

    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(botoes);
    m_senha->setFocus();
}

QString TfrmSenhaBanco::senha() const
{
    return m_senha->text();
}

std::optional<QString> askDatabasePassword(const QString &motivo, const QString &usuario, QWidget *parent)
{
    TfrmSenhaBanco dialog(motivo, usuario, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.senha();
}

std::unique_ptr<Database> openAskingPassword(DatabaseLocation &location, QWidget *parent)
{
    for (;;) {
        try {
            return Database::open(location);
        } catch (const PasswordRequired &reason) {
            const std::optional<QString> password = askDatabasePassword(reason.message(), location.user, parent);
            if (!password)
                return nullptr;
            location.password = *password;
        }
    }
}

} // namespace kelm
