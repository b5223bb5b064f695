#include "hr/tdmrh.h"

#include "db/database.h"
#include "hr/odbchrdirectory.h"

namespace kelm
{

TdmRH::TdmRH(const RhSettings &settings, Database &database)
    : m_usaServidorRh(settings.configurado())
{
    if (m_usaServidorRh)
        m_directory = std::make_unique<OdbcHrDirectory>(settings);
    else
        m_directory = std::make_unique<LocalHrDirectory>([&database] { return database.connection(); });
}

TdmRH::TdmRH(std::unique_ptr<HrDirectory> directory)
    : m_directory(std::move(directory))
{
}

} // namespace kelm
