#pragma once

#include "common/kelmerror.h"
#include "db/databaselocation.h"

#include <QString>

class QSettings;

namespace kelm
{

// [atualizacao]: where the start-up update check looks for a newer version.
struct UpdateSettings {
    // Base address of the update server ("http://host:port/"); empty means no check is made.
    QString servidor;
};

// [rh]: the HR department's database, read through an ODBC driver without a DSN
// (docs/hr-link.md). Keys:
//   driver                 ODBC driver name as registered in odbcinst.ini, or a driver file path
//                          (default "FreeTDS"; "PostgreSQL Unicode" for a PostgreSQL copy)
//   tds_version            TDS protocol of a FreeTDS connection ("5.0" Sybase ASE, "7.4" SQL
//                          Server); empty leaves the driver's own choice
//   servidor               host name or address; empty means no HR server: the local table
//                          vw_servidor_jxn of the main database is read instead
//   porta                  TCP port; 0 leaves the driver's default
//   banco                  database (default "db_ab")
//   usuario, senha         the read-only consultation account; quote the password ("...")
//                          when it holds a comma or a semicolon
//   charset                client character set of a FreeTDS connection; empty = driver default
//   tamanho_pacote         TDS packet size in bytes (default 512; PostgreSQL ignores it)
//   tempo_limite_consulta  seconds a lookup may take before it is cancelled (default 300)
//   tempo_limite_conexao   seconds the log-in may take (default 30)
struct RhSettings {
    QString driver = QStringLiteral("FreeTDS");
    QString tdsVersion;
    QString servidor;
    int porta = 0;
    QString banco = QStringLiteral("db_ab");
    QString usuario;
    QString senha;
    QString charset;
    int tamanhoPacote = 512;
    int tempoLimiteConsulta = 300;
    int tempoLimiteConexao = 30;

    bool configurado() const { return !servidor.isEmpty(); }
};

// [banco]: which database this workstation uses. Keys:
//   tipo      "sqlite" (default: "<data folder>/database/kelm.db") or "postgresql"
//   servidor  host name or address of the PostgreSQL server
//   porta     TCP port (default 5432)
//   nome      database name on the server
//   usuario   the server account; its password is never written here (PGPASSWORD,
//             ~/.pgpass or PGPASSFILE, or the desktop asks for it)
// Without the section nothing changes: the data folder's SQLite file.
struct BancoSettings {
    QString tipo = QStringLiteral("sqlite");
    QString servidor;
    int porta = 5432;
    QString nome;
    QString usuario;
};

// [backup]: segunda_pasta is a folder that receives a copy of every backup archive (a network
// share, a USB drive); empty or missing means no second copy. The backup window writes it.
struct BackupSettings {
    QString segundaPasta;
};

// kelm.ini could not be written.
class SettingsError : public KelmError
{
public:
    using KelmError::KelmError;
};

// Settings of one installation, kept in "<data folder>/kelm.ini" (INI format) because they
// belong to the machine, not to the shared database. Each section is read into a struct of
// its own; a section or key that is missing reads as its default.
class InstallSettings
{
public:
    // "<dataFolder>/kelm.ini".
    static QString fileName(const QString &dataFolder);

    // Reads the file; a missing file gives the defaults.
    static InstallSettings read(const QString &dataFolder);

    UpdateSettings atualizacao;
    RhSettings rh;
    BancoSettings banco;
    BackupSettings backup;

    // Stores [backup] segunda_pasta, leaving every other line of the file (comments, quoted
    // passwords) as it was. Throws SettingsError.
    static void writeSegundaPastaBackup(const QString &dataFolder, const QString &folder);

    // The database [banco] names for `dataFolder`. Raises DbError for a section that is
    // incomplete or names an unknown type.
    DatabaseLocation databaseLocation(const QString &dataFolder) const;

private:
    static BancoSettings readBanco(QSettings &ini);
    static UpdateSettings readAtualizacao(QSettings &ini);
    static RhSettings readRh(QSettings &ini);
    static BackupSettings readBackup(QSettings &ini);
};

} // namespace kelm
