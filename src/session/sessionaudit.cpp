#include "session/sessionaudit.h"

#include "session/tdmprincipal.h"

namespace kelm
{

void SessionAudit::record(const QString &evento) const
{
    if (m_dm)
        m_dm->RegistraEvento(evento, m_dm->usuarioAtual());
}

} // namespace kelm
