#include "session/login.h"

#include "common/interaction.h"
#include "db/sqldialect.h"
#include "db/sqlquery.h"
#include "session/tdmprincipal.h"
#include "util/passwordcipher.h"

namespace kelm
{

namespace
{

const QString refusedMessage = QStringLiteral("Nome de usuário ou senha inválidos.");

void refuse(TdmPrincipal &dm, const QString &user, Interaction &ui)
{
    if (user.isEmpty())
        dm.RegistraEvento(QStringLiteral("Tentativa de Logon Mal sucedida; Usuário: Não identificado"),
                          UsuarioNaoIdentificado);
    else
        dm.RegistraEvento(QStringLiteral("Tentativa de Logon Mal sucedida; Usuário: ") + user, user);
    ui.error(refusedMessage);
}

} // namespace

LoginResult attemptLogin(TdmPrincipal &dm, const QString &typedUser, const QString &typedPassword,
                         Interaction &ui)
{
    const QString user = typedUser.trimmed();
    const QString enciphered = encipherPassword(typedPassword);
    LoginResult result;
    result.emptyPassword = typedPassword.trimmed().isEmpty();

    // An exact match wins over a case-insensitive one should both exist.
    SqlQuery lookup(
        dm.connection(),
        QStringLiteral("SELECT nivel_nivelacesso, bloqueado_usuario, senha_usuario FROM tbl_usuario "
                       "WHERE %1 ORDER BY id_usuario = :paraExato DESC LIMIT 1")
            .arg(SqlDialect(dm.connection())
                     .equalsCaseless(QStringLiteral("id_usuario"), QStringLiteral(":paraID"))));
    lookup.bind({{QStringLiteral("paraID"), user}, {QStringLiteral("paraExato"), user}}).exec();
    const bool found = lookup.next();
    const QString level = found ? lookup.value(0).toString() : QString();
    const bool blocked = found && !lookup.value(1).isNull() && lookup.value(1).toInt() != 0;
    const QString stored = found ? lookup.value(2).toString() : QString();
    // The read ends before the refusal's audit event is written (see SqlQuery::finish).
    lookup.finish();
    if (!found || blocked || stored != enciphered) {
        refuse(dm, user, ui);
        return result;
    }
    result.accepted = true;
    result.accessLevel = level;
    return result;
}

std::optional<FieldError> validateNewPassword(const QString &first, const QString &second)
{
    if (first != second)
        return FieldError{CampoRedigiteSenha, QStringLiteral("A segunda senha não confere com a primeira.")};
    if (first.trimmed().size() < 5)
        return FieldError{
            CampoRedigiteSenha,
            QStringLiteral(
                "A senha deve ter entre 5 e 25 caracteres e não pode começar ou terminar com espaços.")};
    return std::nullopt;
}

void storePassword(TdmPrincipal &dm, const QString &userId, const QString &newPassword)
{
    // The new password and its audit event are stored together or not at all.
    Transaction transaction(dm.connection());
    SqlQuery update(dm.connection(),
                    QStringLiteral("UPDATE tbl_usuario SET senha_usuario = :paraSenha WHERE ") +
                        SqlDialect(dm.connection())
                            .equalsCaseless(QStringLiteral("id_usuario"), QStringLiteral(":paraID")));
    update
        .bind({{QStringLiteral("paraSenha"), encipherPassword(newPassword)},
               {QStringLiteral("paraID"), userId.trimmed()}})
        .exec();
    if (update.numRowsAffected() < 1)
        throw DbError(QStringLiteral("A senha não foi alterada: o usuário \"%1\" não foi encontrado.")
                          .arg(userId.trimmed()));
    update.finish();
    dm.RegistraEvento(QStringLiteral("Troca de senha; Usuário: ") + userId.trimmed(), userId.trimmed());
    transaction.commit();
}

} // namespace kelm
