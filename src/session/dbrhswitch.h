#pragma once

namespace kelm
{

class TdmPrincipal;

// The stored DB-RH switch, tbl_ini.impedir_validacao_db_rh of the first row: true means no
// check against the HR database is made.
class DbRhSwitch
{
public:
    explicit DbRhSwitch(TdmPrincipal &dm);

    // No row or NULL reads as off, as at start-up.
    bool read() const;
    // Writes the first row (creating it in a table without rows) and refreshes the
    // in-memory flag, so every later check uses the new setting without a restart. The
    // setting and its event are stored together or not at all.
    void save(bool impedirValidacao);

private:
    TdmPrincipal &m_dm;
};

} // namespace kelm
