#pragma once

#include "db/knownschema.h"
#include "migration/jetvalue.h"

#include <QString>
#include <QVariant>

namespace kelm
{

// A value of the old file in the form the system's database stores it, or the reason it
// cannot be carried (the row is then listed, never written halfway).
struct ConvertedValue {
    QVariant value; // invalid for null
    QString problem;
};

// Exact for every kind the old schema uses: currency keeps its ten-thousandths, whole
// numbers stay whole, date-times become "yyyy-MM-dd HH:mm:ss", yes/no 0/1.
ConvertedValue convertJetValue(const JetValue &value, const KnownColumn &target);

} // namespace kelm
