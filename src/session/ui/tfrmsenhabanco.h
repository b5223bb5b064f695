#pragma once

#include "db/database.h"

#include <QDialog>
#include <memory>
#include <optional>

class QLineEdit;

namespace kelm
{

// Asks for the password of the PostgreSQL account when the server wants one and libpq found
// none (PGPASSWORD, ~/.pgpass). The password stays in memory for this run only.
class TfrmSenhaBanco : public QDialog
{
    Q_OBJECT

public:
    // `motivo` is the server's reason ("O servidor ... pede a senha ..."); `usuario` the account.
    TfrmSenhaBanco(const QString &motivo, const QString &usuario, QWidget *parent = nullptr);

    QString senha() const;

private:
    QLineEdit *m_senha = nullptr;
};

// Shows the window modally: the password typed, or nullopt on "Cancelar".
std::optional<QString> askDatabasePassword(const QString &motivo, const QString &usuario, QWidget *parent);

// Opens `location`, asking for the password each time the server wants one or refuses the one
// typed (kept in `location` for this run). Null when the person gives up ("Cancelar"); any
// other failure to open is raised.
std::unique_ptr<Database> openAskingPassword(DatabaseLocation &location, QWidget *parent);

} // namespace kelm
