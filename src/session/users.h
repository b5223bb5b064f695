#pragma once

#include "common/fielderror.h"
#include "db/storedrows.h"
#include "session/sessionaudit.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelm
{

class Interaction;

inline const QString UsuarioAdministrador = QStringLiteral("ADMINISTRADOR");

struct UserRecord {
    QString id;
    QString nome;
    QString nivel;
    std::optional<bool> bloqueado;
    QString senha; // stored form; never shown or edited by the users window
};

inline const QString CampoUsuario = QStringLiteral("Usuário");
inline const QString CampoNomeCompleto = QStringLiteral("Nome Completo");

// The user-management rules: record checks before a save, and the protections of the
// "ADMINISTRADOR" row. Reads and writes go through the given connection.
class UserRegister
{
public:
    // `audit` records every insert, change and deletion (none by default).
    explicit UserRegister(QSqlDatabase db, SessionAudit audit = {});

    QList<UserRecord> list() const;
    // The choices for a user's level (`tbl_nivelacesso`), in alphabetical order.
    QStringList accessLevels() const;

    // "ADMINISTRADOR" (exactly) may be neither edited nor deleted; shows the refusal.
    static bool mayEdit(const QString &id, Interaction &ui);
    static bool mayDelete(const QString &id, Interaction &ui);

    // Checks in order and fills the defaults (level "USUÁRIO", not blocked, and for a new
    // row the stored form of the empty password). The record is left for editing on error.
    std::optional<FieldError> prepareForSave(UserRecord &record, bool isNew) const;

    // Saves after prepareForSave; `originalId` is the key of an edited row. A row another
    // workstation changed or deleted since list() read it raises EditConflict (so does
    // remove()), and nothing is written.
    std::optional<FieldError> save(UserRecord &record, bool isNew, const QString &originalId = {});
    void remove(const QString &id);

    // Administrator recovery for a lost password: the next log-in forces a new one.
    void resetPassword(const QString &id);

private:
    // The captions of the fields an edit changes, as the change event names them.
    QStringList changedFields(const QString &originalId, const UserRecord &record) const;

    QSqlDatabase m_db;
    SessionAudit m_audit;
    mutable StoredRows m_lidos; // as list() read them
};

} // namespace kelm
