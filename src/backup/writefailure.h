#pragma once

#include <QString>

namespace kelm
{

// Why a write to a file failed, in Portuguese: a full disk or a size limit said as such,
// otherwise the system's own text. `error` is errno as the write left it.
QString writeFailureReason(int error, const QString &systemText);

} // namespace kelm
