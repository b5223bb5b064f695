#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>
#include <cstdint>

namespace kelm
{

// Column types of an Access (Jet) file, as its table definitions store them.
enum class JetType {
    YesNo,
    Byte,
    Short,
    Long,
    Currency,
    Single,
    Double,
    DateTime,
    Binary,
    Text,
    OleObject,
    Memo,
    Guid,
    Decimal,
    Other,
};

QString jetTypeName(JetType type);

struct JetColumn {
    QString name;
    JetType type = JetType::Other;
    int size = 0;            // bytes as stored (text: twice the characters in Jet 4)
    bool autoNumber = false; // a long filled in by the database
};

// A date-time as Jet keeps it: days since 1899-12-30, the fraction the time of day. Before
// that day the fraction still counts forwards (-1.25 is 1899-12-29 06:00).
struct JetDateTime {
    QDate date;
    QTime time;

    // "yyyy-MM-dd HH:mm:ss", the storage form of the system's database.
    QString toStorageText() const;
    bool operator==(const JetDateTime &) const = default;
};

// Rounded to the nearest second, so a value Access wrote as 10:30:00 never reads 10:29:59.
JetDateTime jetDateTimeFromDays(double days);

// One value of a row. Whole numbers and currency keep their exact 64-bit value (currency
// is a count of ten-thousandths); text is UTF-8 decoded.
struct JetValue {
    JetType type = JetType::Other;
    bool isNull = true;
    qint64 integer = 0; // yes/no (0/1), byte, short, long, currency (ten-thousandths)
    double real = 0;    // single, double
    JetDateTime dateTime;
    QString text; // text, memo, decimal (as written by the file), guid

    static JetValue null(JetType type)
    {
        JetValue value;
        value.type = type;
        return value;
    }
};

} // namespace kelm
