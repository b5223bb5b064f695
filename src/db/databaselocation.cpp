#include "db/databaselocation.h"

#include "db/dberror.h"

#include <QDir>
#include <QUrl>

namespace kelm
{

DatabaseLocation DatabaseLocation::sqliteFile(const QString &file)
{
    DatabaseLocation location;
    location.file = file;
    return location;
}

namespace
{

// The address as a person may see it: a password written in it is never shown, even when the
// rest cannot be read as an address.
QString withoutPassword(const QString &url)
{
    const qsizetype scheme = url.indexOf(QStringLiteral("://"));
    const qsizetype start = scheme < 0 ? 0 : scheme + 3;
    qsizetype end = url.indexOf(u'/', start);
    if (end < 0)
        end = url.size();
    const qsizetype at = url.lastIndexOf(u'@', end - 1);
    if (at < start)
        return url;
    const qsizetype colon = url.indexOf(u':', start);
    if (colon < 0 || colon > at)
        return url;
    return url.left(colon + 1) + QStringLiteral("***") + url.mid(at);
}

} // namespace

DatabaseLocation DatabaseLocation::fromUrl(const QString &url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    const QString name = parsed.path().mid(1);
    if (!parsed.isValid() ||
        (scheme != QStringLiteral("postgresql") && scheme != QStringLiteral("postgres")) ||
        parsed.host().isEmpty() || name.isEmpty() || name.contains(u'/'))
        throw DbError(QStringLiteral("Endereço de banco de dados inválido: \"%1\". Use a forma "
                                     "postgresql://usuario@servidor:porta/nome.")
                          .arg(withoutPassword(url.trimmed())));
    DatabaseLocation location;
    location.engine = Engine::Postgresql;
    location.host = parsed.host();
    location.port = parsed.port(5432);
    location.name = name;
    location.user = parsed.userName();
    location.password = parsed.password();
    return location;
}

QString DatabaseLocation::url() const
{
    if (!isServer())
        return file;
    QUrl address;
    address.setScheme(QStringLiteral("postgresql"));
    address.setHost(host);
    address.setPort(port);
    address.setUserName(user);
    address.setPath(u'/' + name);
    return address.toString();
}

QString DatabaseLocation::description() const
{
    if (!isServer())
        return QDir::toNativeSeparators(file);
    return QStringLiteral("%1:%2/%3").arg(host).arg(port).arg(name);
}

} // namespace kelm
