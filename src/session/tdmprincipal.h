#pragma once

#include "db/database.h"

#include <QDateTime>
#include <QString>
#include <memory>

namespace kelm
{

// The main data module: owns the one database connection and what lives in memory from
// the log-in to the end of the run (current user, access level, DB-RH switch).
class TdmPrincipal
{
public:
    explicit TdmPrincipal(std::unique_ptr<Database> database);

    Database &database() { return *m_database; }
    QSqlDatabase connection() const { return m_database->connection(); }

    // Date and time from the database engine.
    QDateTime AgoraBanco() const { return m_database->now(); }
    // Writes one audit event stamped with the database clock. Errors travel to the caller.
    void RegistraEvento(const QString &evento, const QString &usuario);

    const QString &usuarioAtual() const { return m_usuarioAtual; }
    const QString &nivelAcessoAtual() const { return m_nivelAcessoAtual; }
    bool loggedIn() const { return !m_usuarioAtual.isEmpty(); }
    void iniciarSessao(const QString &usuario, const QString &nivelAcesso);

    // The DB-RH switch: true means no check against the HR database is made.
    bool impedirValidacaoDbRh() const { return m_impedirValidacaoDbRh; }
    // Reads the first row of tbl_ini; no row or a NULL value reads as off.
    void carregarChaveDbRh();

private:
    std::unique_ptr<Database> m_database;
    QString m_usuarioAtual;
    QString m_nivelAcessoAtual;
    bool m_impedirValidacaoDbRh = false;
};

} // namespace kelm
