#pragma once

#include <QString>
#include <stdexcept>

namespace kelm
{

// Every stop the system reports to a person derives from this: the Portuguese message is
// what is shown, so one handler can show any of them (see widgets/guardederror.h).
class KelmError : public std::runtime_error
{
public:
    explicit KelmError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace kelm
