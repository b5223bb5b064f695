#pragma once

#include <QString>

namespace kelm
{

class TdmPrincipal;

// The audit event of a change made by whoever is logged in. It is written on the session's
// own connection, so called inside the change's transaction it is stored with the change or
// not at all. Without a session (a tool working on a bare connection) nothing is written.
class SessionAudit
{
public:
    SessionAudit() = default;
    explicit SessionAudit(TdmPrincipal &dm)
        : m_dm(&dm)
    {
    }

    void record(const QString &evento) const;

private:
    TdmPrincipal *m_dm = nullptr;
};

} // namespace kelm
