#include "common/interaction.h"

#include <QDir>

namespace kelm
{

QString filesWrittenMessage(const QString &text, const QStringList &paths)
{
    if (paths.isEmpty())
        return text;
    QStringList shown;
    shown.reserve(paths.size());
    for (const QString &path : paths)
        shown.append(QDir::toNativeSeparators(path));
    return text +
           (paths.size() == 1 ? QStringLiteral("\r\rArquivo gravado:\r")
                              : QStringLiteral("\r\rArquivos gravados:\r")) +
           shown.join(u'\r');
}

} // namespace kelm
