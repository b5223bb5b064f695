#pragma once

#include <QDialog>
#include <optional>

class QLineEdit;

namespace kelm
{

class Interaction;
class TdmPrincipal;

// The password-change window. It only collects and checks the new password; the caller
// stores it (storePassword), so the same window serves the mandatory and the voluntary change.
class TfrmTrocaSenha : public QDialog
{
    Q_OBJECT

public:
    TfrmTrocaSenha(TdmPrincipal &dm, Interaction &ui, QWidget *parent = nullptr);

    // The first field trimmed, once accepted.
    const QString &newPassword() const { return m_newPassword; }

private:
    void ok();

    Interaction &m_ui;
    QString m_newPassword;
    QLineEdit *m_first = nullptr;
    QLineEdit *m_second = nullptr;
};

// Shows the window modally: the new password, or nullopt on "Cancelar".
std::optional<QString> askNewPassword(TdmPrincipal &dm, Interaction &ui, QWidget *parent);

// The voluntary change for the current user: asks, then stores. False when cancelled or
// when storing failed (the failure has been shown; the stored password is unchanged).
bool runPasswordChange(TdmPrincipal &dm, Interaction &ui, QWidget *parent);

} // namespace kelm
