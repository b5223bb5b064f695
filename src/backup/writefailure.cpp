#include "backup/writefailure.h"

#include <cerrno>

namespace kelm
{

QString writeFailureReason(int error, const QString &systemText)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("não há espaço livre no disco");
    case EFBIG:
        return QStringLiteral("o arquivo passou do maior tamanho que o disco aceita");
    case EROFS:
        return QStringLiteral("o disco só permite leitura");
    case EACCES:
    case EPERM:
        return QStringLiteral("sem permissão para gravar");
    case EIO:
        return QStringLiteral("erro de leitura ou gravação no disco");
    default:
        return systemText.isEmpty() || systemText == u"Unknown error" ? QStringLiteral("falha de gravação")
                                                                      : systemText;
    }
}

} // namespace kelm
