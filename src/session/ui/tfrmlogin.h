#pragma once

#include "session/login.h"

#include <QDialog>

class QLineEdit;

namespace kelm
{

class Interaction;
class TdmPrincipal;

inline const QString CampoSenha = QStringLiteral("Senha");

// The log-in window. Each "OK" is one attempt; a refused attempt (already recorded and
// shown by the core) leaves the window open for another. "Cancelar" or closing rejects.
class TfrmLogin : public QDialog
{
    Q_OBJECT

public:
    TfrmLogin(TdmPrincipal &dm, Interaction &ui, QWidget *parent = nullptr);

    // Meaningful once the dialog was accepted.
    QString user() const;
    const QString &accessLevel() const { return m_result.accessLevel; }
    bool emptyPassword() const { return m_result.emptyPassword; }

private:
    void ok();

    TdmPrincipal &m_dm;
    Interaction &m_ui;
    LoginResult m_result;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
};

} // namespace kelm
