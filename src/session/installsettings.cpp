#include "session/installsettings.h"

#include "db/database.h"
#include "db/dberror.h"

#include <QDir>
#include <QSettings>

namespace kelm
{

namespace
{

// QSettings turns an unquoted value with commas into a list; a password may hold commas.
QString textValue(QSettings &ini, const QString &key, const QString &fallback = {})
{
    const QVariant value = ini.value(key);
    if (!value.isValid())
        return fallback;
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    return value.toString();
}

// A missing, malformed or negative number keeps the default.
int numberValue(QSettings &ini, const QString &key, int fallback)
{
    bool ok = false;
    const int value = textValue(ini, key).trimmed().toInt(&ok);
    return ok && value >= 0 ? value : fallback;
}

} // namespace

QString InstallSettings::fileName(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("kelm.ini"));
}

InstallSettings InstallSettings::read(const QString &dataFolder)
{
    QSettings ini(fileName(dataFolder), QSettings::IniFormat);
    InstallSettings settings;
    settings.atualizacao = readAtualizacao(ini);
    settings.rh = readRh(ini);
    settings.banco = readBanco(ini);
    return settings;
}

BancoSettings InstallSettings::readBanco(QSettings &ini)
{
    ini.beginGroup(QStringLiteral("banco"));
    BancoSettings section;
    const QString tipo = textValue(ini, QStringLiteral("tipo")).trimmed().toLower();
    if (!tipo.isEmpty())
        section.tipo = tipo;
    section.servidor = textValue(ini, QStringLiteral("servidor")).trimmed();
    section.porta = numberValue(ini, QStringLiteral("porta"), section.porta);
    section.nome = textValue(ini, QStringLiteral("nome")).trimmed();
    section.usuario = textValue(ini, QStringLiteral("usuario")).trimmed();
    ini.endGroup();
    return section;
}

DatabaseLocation InstallSettings::databaseLocation(const QString &dataFolder) const
{
    if (banco.tipo == QStringLiteral("sqlite"))
        return DatabaseLocation::sqliteFile(Database::pathInDataFolder(dataFolder));
    const QString ini = QDir::toNativeSeparators(fileName(dataFolder));
    if (banco.tipo != QStringLiteral("postgresql"))
        throw DbError(QStringLiteral("%1: o tipo de banco \"%2\" não é conhecido; use \"sqlite\" ou "
                                     "\"postgresql\" na seção [banco].")
                          .arg(ini, banco.tipo));
    if (banco.servidor.isEmpty() || banco.nome.isEmpty())
        throw DbError(QStringLiteral("%1: a seção [banco] com tipo=postgresql precisa de \"servidor\" e "
                                     "\"nome\".")
                          .arg(ini));
    DatabaseLocation location;
    location.engine = DatabaseLocation::Engine::Postgresql;
    location.host = banco.servidor;
    location.port = banco.porta > 0 ? banco.porta : 5432;
    location.name = banco.nome;
    location.user = banco.usuario;
    return location;
}

UpdateSettings InstallSettings::readAtualizacao(QSettings &ini)
{
    ini.beginGroup(QStringLiteral("atualizacao"));
    UpdateSettings section;
    section.servidor = ini.value(QStringLiteral("servidor")).toString().trimmed();
    ini.endGroup();
    return section;
}

RhSettings InstallSettings::readRh(QSettings &ini)
{
    ini.beginGroup(QStringLiteral("rh"));
    RhSettings section;
    const QString driver = textValue(ini, QStringLiteral("driver")).trimmed();
    if (!driver.isEmpty())
        section.driver = driver;
    section.tdsVersion = textValue(ini, QStringLiteral("tds_version")).trimmed();
    section.servidor = textValue(ini, QStringLiteral("servidor")).trimmed();
    section.porta = numberValue(ini, QStringLiteral("porta"), section.porta);
    const QString banco = textValue(ini, QStringLiteral("banco")).trimmed();
    if (!banco.isEmpty())
        section.banco = banco;
    section.usuario = textValue(ini, QStringLiteral("usuario")).trimmed();
    // A password is taken as written: blanks may belong to it.
    section.senha = textValue(ini, QStringLiteral("senha"));
    section.charset = textValue(ini, QStringLiteral("charset")).trimmed();
    section.tamanhoPacote = numberValue(ini, QStringLiteral("tamanho_pacote"), section.tamanhoPacote);
    section.tempoLimiteConsulta =
        numberValue(ini, QStringLiteral("tempo_limite_consulta"), section.tempoLimiteConsulta);
    section.tempoLimiteConexao =
        numberValue(ini, QStringLiteral("tempo_limite_conexao"), section.tempoLimiteConexao);
    ini.endGroup();
    return section;
}

} // namespace kelm
