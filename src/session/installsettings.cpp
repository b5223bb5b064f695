#include "session/installsettings.h"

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
    return settings;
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
