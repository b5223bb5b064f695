#include "session/datafolder.h"

#include <QDir>

namespace kelm
{

QString resolveDataFolder(const QStringList &arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QStringLiteral("--data-dir") && i + 1 < arguments.size())
            return QDir(arguments.at(i + 1)).absolutePath();
        if (argument.startsWith(QStringLiteral("--data-dir=")))
            return QDir(argument.mid(11)).absolutePath();
    }
    const QString fromEnvironment = qEnvironmentVariable("KELM_DATA_DIR");
    if (!fromEnvironment.isEmpty())
        return QDir(fromEnvironment).absolutePath();
    return QDir(QDir::homePath()).filePath(QStringLiteral("KELM"));
}

} // namespace kelm
