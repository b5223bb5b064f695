#include "session/users.h"

#include "common/interaction.h"
#include "db/sqldialect.h"
#include "db/sqlquery.h"
#include "session/accesspolicy.h"
#include "session/sessionaudit.h"
#include "util/passwordcipher.h"

namespace kelm
{

UserRegister::UserRegister(QSqlDatabase db, SessionAudit audit)
    : m_db(std::move(db))
    , m_audit(audit)
    , m_lidos(QStringLiteral("tbl_usuario"), QStringLiteral("id_usuario"),
              QStringLiteral("nome_usuario, nivel_nivelacesso, bloqueado_usuario"))
{
}

QList<UserRecord> UserRegister::list() const
{
    // Remembered before the list is read: a change in between makes a conflict, never a loss.
    m_lidos.rememberAll(m_db);
    SqlQuery query(m_db,
                   QStringLiteral("SELECT id_usuario, nome_usuario, nivel_nivelacesso, bloqueado_usuario, "
                                  "senha_usuario FROM tbl_usuario ORDER BY ") +
                       SqlDialect(m_db).orderCaseless(QStringLiteral("id_usuario")));
    query.exec();
    QList<UserRecord> users;
    while (query.next()) {
        UserRecord user{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                        std::nullopt, query.value(4).toString()};
        if (!query.value(3).isNull())
            user.bloqueado = query.value(3).toInt() != 0;
        users.append(user);
    }
    return users;
}

QStringList UserRegister::accessLevels() const
{
    SqlQuery query(m_db, QStringLiteral("SELECT nivel_nivelacesso FROM tbl_nivelacesso ORDER BY ") +
                             SqlDialect(m_db).orderCaseless(QStringLiteral("nivel_nivelacesso")));
    query.exec();
    QStringList levels;
    while (query.next())
        levels.append(query.value(0).toString());
    return levels;
}

bool UserRegister::mayEdit(const QString &id, Interaction &ui)
{
    if (id != UsuarioAdministrador)
        return true;
    ui.error(QStringLiteral("Você não pode editar o usuário ADMINISTRADOR."));
    return false;
}

bool UserRegister::mayDelete(const QString &id, Interaction &ui)
{
    if (id != UsuarioAdministrador)
        return true;
    ui.error(QStringLiteral("Você não pode excluir o usuário ADMINISTRADOR."));
    return false;
}

std::optional<FieldError> UserRegister::prepareForSave(UserRecord &record, bool isNew) const
{
    if (record.id.size() < 5 || record.id.size() > 25)
        return FieldError{CampoUsuario, QStringLiteral("O ID de Usuário deve ter entre 5 e 25 caracteres.")};
    if (record.nome.isEmpty())
        return FieldError{CampoNomeCompleto, QStringLiteral("Forneça o Nome do Usuario.")};
    if (record.nivel.isEmpty())
        record.nivel = NivelUsuario;
    if (isNew)
        record.senha = encipherPassword(QString());
    if (!record.bloqueado)
        record.bloqueado = false;
    return std::nullopt;
}

QStringList UserRegister::changedFields(const QString &originalId, const UserRecord &record) const
{
    SqlQuery stored(m_db, QStringLiteral("SELECT nome_usuario, nivel_nivelacesso, bloqueado_usuario FROM "
                                         "tbl_usuario WHERE id_usuario = :paraOriginal"));
    stored.bind(QStringLiteral("paraOriginal"), originalId).exec();
    QStringList campos;
    if (!stored.next())
        return campos;
    if (stored.value(0).toString() != record.nome)
        campos.append(CampoNomeCompleto);
    if (stored.value(1).toString() != record.nivel)
        campos.append(QStringLiteral("Nível de Acesso (antes %1)").arg(stored.value(1).toString()));
    const bool wasBlocked = stored.value(2).toInt() != 0;
    if (wasBlocked != *record.bloqueado)
        campos.append(wasBlocked ? QStringLiteral("Acesso Bloqueado (antes sim)")
                                 : QStringLiteral("Acesso Bloqueado (antes não)"));
    stored.finish();
    return campos;
}

std::optional<FieldError> UserRegister::save(UserRecord &record, bool isNew, const QString &originalId)
{
    if (auto error = prepareForSave(record, isNew))
        return error;

    // The duplicate check and the write in one write transaction: no other copy can add the
    // same id in between, and the write never upgrades the check's read.
    Transaction transaction(m_db);
    if (!isNew)
        m_lidos.verify(m_db, {originalId});
    // Log-in finds users without regard to case, so two ids that differ only in case
    // would make one of them unreachable.
    SqlQuery duplicate(m_db, QStringLiteral("SELECT COUNT(*) FROM tbl_usuario WHERE %1 "
                                            "AND (:paraNovo = 1 OR id_usuario <> :paraOriginal)")
                                 .arg(SqlDialect(m_db).equalsCaseless(QStringLiteral("id_usuario"),
                                                                      QStringLiteral(":paraID"))));
    duplicate.bind({{QStringLiteral("paraID"), record.id},
                    {QStringLiteral("paraNovo"), isNew ? 1 : 0},
                    {QStringLiteral("paraOriginal"), originalId}});
    if (duplicate.scalar().toInt() > 0)
        return FieldError{CampoUsuario, QStringLiteral("Já existe um usuário com este ID.")};

    const QVariant blocked = *record.bloqueado ? 1 : 0;
    QStringList campos;
    if (isNew) {
        SqlQuery(m_db,
                 QStringLiteral("INSERT INTO tbl_usuario (id_usuario, nome_usuario, nivel_nivelacesso, "
                                "bloqueado_usuario, senha_usuario) VALUES (:paraID, :paraNome, :paraNivel, "
                                ":paraBloqueado, :paraSenha)"))
            .bind({{QStringLiteral("paraID"), record.id},
                   {QStringLiteral("paraNome"), record.nome},
                   {QStringLiteral("paraNivel"), record.nivel},
                   {QStringLiteral("paraBloqueado"), blocked},
                   {QStringLiteral("paraSenha"), record.senha}})
            .exec();
    } else {
        campos = changedFields(originalId, record);
        // The password is never changed from here.
        SqlQuery(m_db,
                 QStringLiteral("UPDATE tbl_usuario SET id_usuario = :paraID, nome_usuario = :paraNome, "
                                "nivel_nivelacesso = :paraNivel, bloqueado_usuario = :paraBloqueado "
                                "WHERE id_usuario = :paraOriginal"))
            .bind({{QStringLiteral("paraID"), record.id},
                   {QStringLiteral("paraNome"), record.nome},
                   {QStringLiteral("paraNivel"), record.nivel},
                   {QStringLiteral("paraBloqueado"), blocked},
                   {QStringLiteral("paraOriginal"), originalId}})
            .exec();
        m_lidos.forget({originalId});
    }
    const QString campoAlterados = eventoCampos(campos);
    m_audit.record(isNew ? QStringLiteral("INCLUSÃO de Usuário: %1 ;").arg(record.id)
                   : originalId == record.id
                       ? QStringLiteral("ALTERAÇÃO de Usuário: %1%2 ;").arg(record.id, campoAlterados)
                       : QStringLiteral("ALTERAÇÃO de Usuário: %1 (antes %2)%3 ;")
                             .arg(record.id, originalId, campoAlterados));
    m_lidos.remember(m_db, {record.id});
    transaction.commit();
    return std::nullopt;
}

void UserRegister::remove(const QString &id)
{
    if (id == UsuarioAdministrador)
        throw DbError(QStringLiteral("Você não pode excluir o usuário ADMINISTRADOR."));
    Transaction transaction(m_db);
    m_lidos.verify(m_db, {id});
    SqlQuery(m_db, QStringLiteral("DELETE FROM tbl_usuario WHERE id_usuario = :paraID"))
        .bind(QStringLiteral("paraID"), id)
        .exec();
    m_audit.record(QStringLiteral("EXCLUSÃO de Usuário: %1 ;").arg(id));
    transaction.commit();
    m_lidos.forget({id});
}

void UserRegister::resetPassword(const QString &id)
{
    SqlQuery update(
        m_db, QStringLiteral("UPDATE tbl_usuario SET senha_usuario = :paraSenha WHERE ") +
                  SqlDialect(m_db).equalsCaseless(QStringLiteral("id_usuario"), QStringLiteral(":paraID")));
    update
        .bind({{QStringLiteral("paraSenha"), encipherPassword(QString())},
               {QStringLiteral("paraID"), id.trimmed()}})
        .exec();
    if (update.numRowsAffected() < 1)
        throw DbError(QStringLiteral("Usuário \"%1\" não encontrado.").arg(id.trimmed()));
}

} // namespace kelm
