#pragma once

#include "common/kelmerror.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace kelm
{

// One active servant as the HR staff view shows him (CHAR columns already trimmed).
struct HrServidor {
    QString cpf;
    QString nome;
    QString matricula;
    int banco = 0;
    int agencia = 0;
    QString conta; // salary account; its last character is the check digit
    int regime = 0;
    QString pisPasep; // possibly with punctuation
    // The bank and branch codes as the view holds them, when they are not whole numbers (a
    // row typed wrongly in HR); empty when they read as numbers.
    QString bancoIlegivel;
    QString agenciaIlegivel;
};

// The HR database could not be reached or queried; `message()` is the client library's
// own error text, which callers show as their rules say.
class HrUnavailable : public KelmError
{
public:
    using KelmError::KelmError;
};

// Read-only look-up of active servants by CPF. The system never writes to it.
class HrDirectory
{
public:
    virtual ~HrDirectory() = default;
    // The servant with this 11-digit CPF, or nullopt when there is none. Raises
    // HrUnavailable when the HR database cannot be reached.
    virtual std::optional<HrServidor> lookup(const QString &cpf) = 0;
};

// The default when no HR server is configured: the table vw_servidor_jxn of the main
// database, which has the columns of the HR view.
class LocalHrDirectory : public HrDirectory
{
public:
    explicit LocalHrDirectory(QSqlDatabase db);
    // Asks for the connection on every lookup: the backup closes and reopens the main
    // connection, so a long-lived directory must not keep a handle to it.
    explicit LocalHrDirectory(std::function<QSqlDatabase()> connection);
    std::optional<HrServidor> lookup(const QString &cpf) override;

private:
    std::function<QSqlDatabase()> m_connection;
};

// Reads one row of the HR view (local table or remote view, same column names).
HrServidor hrServidorFromRecord(const class QSqlRecord &record);

} // namespace kelm
