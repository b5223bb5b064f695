#include "migration/jetvalue.h"

#include <cmath>

namespace kelm
{

QString jetTypeName(JetType type)
{
    switch (type) {
    case JetType::YesNo:
        return QStringLiteral("sim/não");
    case JetType::Byte:
        return QStringLiteral("byte");
    case JetType::Short:
        return QStringLiteral("inteiro");
    case JetType::Long:
        return QStringLiteral("inteiro longo");
    case JetType::Currency:
        return QStringLiteral("moeda");
    case JetType::Single:
        return QStringLiteral("simples");
    case JetType::Double:
        return QStringLiteral("duplo");
    case JetType::DateTime:
        return QStringLiteral("data/hora");
    case JetType::Binary:
        return QStringLiteral("binário");
    case JetType::Text:
        return QStringLiteral("texto");
    case JetType::OleObject:
        return QStringLiteral("objeto OLE");
    case JetType::Memo:
        return QStringLiteral("memorando");
    case JetType::Guid:
        return QStringLiteral("código de replicação");
    case JetType::Decimal:
        return QStringLiteral("decimal");
    case JetType::Other:
        break;
    }
    return QStringLiteral("desconhecido");
}

QString JetDateTime::toStorageText() const
{
    return QStringLiteral("%1 %2").arg(date.toString(QStringLiteral("yyyy-MM-dd")),
                                       time.toString(QStringLiteral("HH:mm:ss")));
}

JetDateTime jetDateTimeFromDays(double days)
{
    // Whole days and the time of day are taken apart before any rounding, and the time is
    // counted in whole seconds: no floating-point sum of seconds ever drifts.
    const double wholeDays = std::trunc(days);
    const double fraction = std::fabs(days - wholeDays);
    qint64 dayNumber = static_cast<qint64>(wholeDays);
    qint64 seconds = std::llround(fraction * 86400.0);
    if (seconds >= 86400) {
        // 23:59:59.6 rounds into the next day, also before 1899 where the time of day
        // still runs forwards.
        seconds -= 86400;
        dayNumber += 1;
    }
    JetDateTime result;
    result.date = QDate(1899, 12, 30).addDays(dayNumber);
    result.time = QTime(0, 0).addSecs(static_cast<int>(seconds));
    return result;
}

} // namespace kelm
