#include "fixtures.h"

#include "db/database.h"
#include "db/schema.h"
#include "db/sqldialect.h"
#include "db/sqlquery.h"
#include "pessoabuilder.h"
#include "session/installsettings.h"
#include "util/passwordcipher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QSqlError>
#include <QUuid>

namespace kelm::test
{

namespace
{

// The server databases standing in for the files of the TempDataFolders alive.
QHash<QString, DatabaseLocation> &serverDatabases()
{
    static QHash<QString, DatabaseLocation> databases;
    return databases;
}

} // namespace

TempDataFolder::TempDataFolder() = default;

TempDataFolder::~TempDataFolder()
{
    if (m_server)
        serverDatabases().remove(Database::pathInDataFolder(m_dir.path()));
}

void TempDataFolder::makeServerDatabase(PgTestDatabase::Contents contents) const
{
    const QString file = Database::pathInDataFolder(m_dir.path());
    serverDatabases().remove(file);
    m_server.reset();
    m_server = std::make_unique<PgTestDatabase>(contents);
    const DatabaseLocation &server = m_server->location();
    QSettings ini(InstallSettings::fileName(m_dir.path()), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("banco"));
    ini.setValue(QStringLiteral("tipo"), QStringLiteral("postgresql"));
    ini.setValue(QStringLiteral("servidor"), server.host);
    ini.setValue(QStringLiteral("porta"), server.port);
    ini.setValue(QStringLiteral("nome"), server.name);
    ini.setValue(QStringLiteral("usuario"), server.user);
    ini.endGroup();
    ini.sync();
    serverDatabases().insert(file, server);
}

void TempDataFolder::ensureServerDatabase() const
{
    if (testingOnPostgres() && !m_server)
        makeServerDatabase(PgTestDatabase::Contents::Empty);
}

QString TempDataFolder::path() const
{
    ensureServerDatabase();
    return m_dir.path();
}

QString TempDataFolder::databaseFile() const
{
    ensureServerDatabase();
    return Database::pathInDataFolder(m_dir.path());
}

DatabaseLocation TempDataFolder::location() const
{
    ensureServerDatabase();
    return m_server ? m_server->location() : DatabaseLocation::sqliteFile(databaseFile());
}

std::unique_ptr<TdmPrincipal> TempDataFolder::createDatabase() const
{
    if (!testingOnPostgres())
        return std::make_unique<TdmPrincipal>(Database::create(location()));
    // A copy of the template holds exactly what create() writes into an empty database. A
    // database already made empty (the folder was used first) is replaced by such a copy.
    makeServerDatabase(PgTestDatabase::Contents::Filled);
    return std::make_unique<TdmPrincipal>(Database::open(m_server->location()));
}

QStringList auditRows(TdmPrincipal &dm)
{
    SqlQuery query(
        dm.connection(),
        QStringLiteral("SELECT usuario_evento || ' | ' || id_evento FROM tbl_audit ORDER BY rowid"));
    query.exec();
    QStringList rows;
    while (query.next())
        rows.append(query.value(0).toString());
    return rows;
}

void withRawConnection(const QString &file, const std::function<void(QSqlDatabase &)> &body)
{
    const QString name = QUuid::createUuid().toString();
    const auto server = serverDatabases().constFind(file);
    {
        QSqlDatabase db;
        if (server != serverDatabases().constEnd()) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(server->host);
            db.setPort(server->port);
            db.setDatabaseName(server->name);
            db.setUserName(server->user);
        } else {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
        }
        if (!db.open())
            throw DbError(db.lastError().text());
        body(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void damageAuditTable(const QString &file)
{
    qint64 pageSize = 0;
    qint64 rootPage = 0;
    withRawConnection(file, [&](QSqlDatabase &db) {
        execSql(db, QStringLiteral("PRAGMA journal_mode = DELETE"));
        pageSize = SqlQuery(db, QStringLiteral("PRAGMA page_size")).scalar().toLongLong();
        rootPage = SqlQuery(db, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'tbl_audit'"))
                       .scalar()
                       .toLongLong();
    });
    QFile database(file);
    if (pageSize <= 0 || rootPage <= 1 || !database.open(QIODevice::ReadWrite) ||
        !database.seek((rootPage - 1) * pageSize) ||
        database.write(QByteArray(int(pageSize), '\xff')) != pageSize)
        throw DbError(QStringLiteral("could not damage %1").arg(file));
}

void writeOldShapeDatabase(const QString &file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    withRawConnection(file, [](QSqlDatabase &db) {
        if (SqlDialect::isPostgres(db))
            createPostgresSupport(db);
        createBaseSchema(db);
        const char *oldTypes[][2] = {
            {"SERVIDOR", "5"},  {"SERVIDOR - AJUDA DE CUSTO", "3"},
            {"BOLSISTA", "2"},  {"SERVIDOR BOLSISTA", "1"},
            {"RESIDENTE", "4"}, {"AUTÔNOMO", "0"},
        };
        for (const auto &type : oldTypes)
            SqlQuery(db,
                     QStringLiteral("INSERT INTO tbl_tipocadastro (cod_tipocadastro, descosind_tipocadastro, "
                                    "desco1_tipocadastro, desco2_tipocadastro, descoprev_tipocadastro) "
                                    "VALUES (:p, :d, :d, :d, :d)"))
                .bind({{QStringLiteral("p"), QString::fromUtf8(type[0])},
                       {QStringLiteral("d"), QString::fromUtf8(type[1]).toDouble()}})
                .exec();
        execSql(db,
                QStringLiteral("INSERT INTO tbl_formapgto VALUES ('01', 'CREDITO EM CONTA', 'CC Bradesc')"));
        execSql(db, QStringLiteral("INSERT INTO tbl_formapgto VALUES ('03', 'OUTROS BANCOS', 'Outros')"));
        execSql(db, QStringLiteral("INSERT INTO tbl_nivelacesso VALUES ('ADMINISTRADOR', 'ADMINISTRADOR')"));
        SqlQuery(db, QStringLiteral("INSERT INTO tbl_usuario VALUES ('ADMINISTRADOR', 'ADMINISTRADOR', "
                                    "'ADMINISTRADOR', 0, :s)"))
            .bind(QStringLiteral("s"), encipherPassword(QString()))
            .exec();
        execSql(db, QStringLiteral("INSERT INTO tbl_varsis (cod_VarSis) VALUES (1)"));
        PessoaBuilder(QStringLiteral("12345678909"))
            .tipo(QStringLiteral("SERVIDOR"))
            .nome(QStringLiteral("JOSÉ DA SILVA"))
            .insert(db);
        execSql(db,
                QStringLiteral(
                    "INSERT INTO tbl_folha (cod_folha, nome_folha, fechada_folha) VALUES (1, 'FOLHA 1', 1)"));
        execSql(db, QStringLiteral("INSERT INTO tbl_itemfolha (cod_folha, cpf_cadpessoal, cod_tipocadastro, "
                                   "salbruto_itemfolha) VALUES (1, '12345678909', 'SERVIDOR', 15000000)"));
    });
}

} // namespace kelm::test
