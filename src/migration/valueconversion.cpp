#include "migration/valueconversion.h"

#include "util/money.h"

#include <cmath>

namespace kelm
{

namespace
{

bool isWhole(JetType type)
{
    return type == JetType::YesNo || type == JetType::Byte || type == JetType::Short || type == JetType::Long;
}

bool isFloating(JetType type)
{
    return type == JetType::Single || type == JetType::Double;
}

ConvertedValue refused(const QString &why)
{
    return {QVariant(), why};
}

QString currencyText(qint64 tenThousandths)
{
    return Money::fromRaw(tenThousandths).toInvariantString();
}

ConvertedValue toCurrency(const JetValue &value)
{
    if (value.type == JetType::Currency)
        return {QVariant::fromValue(value.integer), {}};
    if (isWhole(value.type))
        return {QVariant::fromValue(value.integer * Money::Scale), {}};
    if (isFloating(value.type)) {
        const auto money = Money::fromDoubleRounded(value.real, RoundingMode::HalfAwayFromZero);
        if (!money)
            return refused(QStringLiteral("valor %1 fora da faixa de um valor monetário").arg(value.real));
        return {money->toSql(), {}};
    }
    if (value.type == JetType::Text || value.type == JetType::Memo || value.type == JetType::Decimal) {
        const auto money = Money::parseInvariant(value.text.trimmed());
        if (!money)
            return refused(QStringLiteral("\"%1\" não é um valor monetário").arg(value.text));
        return {money->toSql(), {}};
    }
    return refused(QStringLiteral("um valor do tipo %1 não cabe numa coluna de valor monetário")
                       .arg(jetTypeName(value.type)));
}

ConvertedValue toInteger(const JetValue &value, bool yesNo)
{
    if (isWhole(value.type) || value.type == JetType::Currency) {
        qint64 number = value.integer;
        if (value.type == JetType::Currency) {
            if (number % Money::Scale != 0)
                return refused(
                    QStringLiteral("o valor %1 não é um número inteiro").arg(currencyText(number)));
            number /= Money::Scale;
        }
        // Access writes "yes" as -1 when a yes/no is kept in a number column.
        if (yesNo)
            number = number != 0 ? 1 : 0;
        return {QVariant::fromValue(number), {}};
    }
    if (isFloating(value.type)) {
        if (!std::isfinite(value.real) || std::trunc(value.real) != value.real ||
            std::fabs(value.real) > 9.0e15)
            return refused(QStringLiteral("o valor %1 não é um número inteiro").arg(value.real));
        const auto number = static_cast<qint64>(value.real);
        return {QVariant::fromValue(yesNo ? qint64(number != 0) : number), {}};
    }
    if (value.type == JetType::Text || value.type == JetType::Memo || value.type == JetType::Decimal) {
        bool ok = false;
        const qint64 number = value.text.trimmed().toLongLong(&ok);
        if (!ok)
            return refused(QStringLiteral("\"%1\" não é um número inteiro").arg(value.text));
        return {QVariant::fromValue(yesNo ? qint64(number != 0) : number), {}};
    }
    return refused(QStringLiteral("um valor do tipo %1 não cabe numa coluna de números inteiros")
                       .arg(jetTypeName(value.type)));
}

ConvertedValue toReal(const JetValue &value)
{
    if (isFloating(value.type))
        return {QVariant(value.real), {}};
    if (isWhole(value.type))
        return {QVariant(static_cast<double>(value.integer)), {}};
    if (value.type == JetType::Currency)
        return {QVariant(static_cast<double>(value.integer) / Money::Scale), {}};
    if (value.type == JetType::Text || value.type == JetType::Memo || value.type == JetType::Decimal) {
        bool ok = false;
        const double number = value.text.trimmed().toDouble(&ok);
        if (!ok)
            return refused(QStringLiteral("\"%1\" não é um número").arg(value.text));
        return {QVariant(number), {}};
    }
    return refused(
        QStringLiteral("um valor do tipo %1 não cabe numa coluna numérica").arg(jetTypeName(value.type)));
}

ConvertedValue toText(const JetValue &value, bool dateColumn)
{
    switch (value.type) {
    case JetType::Text:
    case JetType::Memo:
    case JetType::Decimal:
    case JetType::Guid:
        return {QVariant(value.text), {}};
    case JetType::DateTime:
        return {QVariant(value.dateTime.toStorageText()), {}};
    case JetType::YesNo:
    case JetType::Byte:
    case JetType::Short:
    case JetType::Long:
        if (dateColumn)
            break;
        return {QVariant(QString::number(value.integer)), {}};
    case JetType::Currency:
        if (dateColumn)
            break;
        return {QVariant(currencyText(value.integer)), {}};
    default:
        break;
    }
    return refused(QStringLiteral("um valor do tipo %1 não cabe numa coluna de %2")
                       .arg(jetTypeName(value.type),
                            dateColumn ? QStringLiteral("data/hora") : QStringLiteral("texto")));
}

} // namespace

ConvertedValue convertJetValue(const JetValue &value, const KnownColumn &target)
{
    if (value.isNull)
        return {};
    switch (target.kind) {
    case StoredKind::Currency:
        return toCurrency(value);
    case StoredKind::Integer:
        return toInteger(value, false);
    case StoredKind::YesNo:
        return toInteger(value, true);
    case StoredKind::Real:
        return toReal(value);
    case StoredKind::DateTime:
        return toText(value, true);
    case StoredKind::Text:
        return toText(value, false);
    }
    return {};
}

} // namespace kelm
