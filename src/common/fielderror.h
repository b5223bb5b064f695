#pragma once

#include <QString>

namespace kelm
{

// A refused record check: the message to show and the field that gets the focus.
struct FieldError {
    QString field;
    QString message;
    bool operator==(const FieldError &) const = default;
};

} // namespace kelm
