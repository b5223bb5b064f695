#pragma once

#include "common/fielderror.h"

#include <QString>
#include <optional>

namespace kelm
{

class Interaction;
class TdmPrincipal;

inline const QString UsuarioNaoIdentificado = QStringLiteral("Não identificado");

struct LoginResult {
    bool accepted = false;
    QString accessLevel;
    bool emptyPassword = false;
};

// One "OK" in the log-in window. Refusals write their audit event, then show one and the
// same message whether the user, the block or the password failed.
LoginResult attemptLogin(TdmPrincipal &dm, const QString &typedUser, const QString &typedPassword,
                         Interaction &ui);

// Checks of the password-change window, in order. On success the new password is the
// first field trimmed.
std::optional<FieldError> validateNewPassword(const QString &first, const QString &second);

inline const QString CampoNovaSenha = QStringLiteral("Nova Senha:");
inline const QString CampoRedigiteSenha = QStringLiteral("Redigite a Nova Senha:");

// Stores the enciphered password for the user (looked up without regard to case). Raises
// DbError when nothing was stored, so a lost update is never reported as success.
void storePassword(TdmPrincipal &dm, const QString &userId, const QString &newPassword);

// Said only after storePassword has succeeded.
inline const QString MensagemSenhaAlterada = QStringLiteral("Senha alterada com sucesso.");

} // namespace kelm
