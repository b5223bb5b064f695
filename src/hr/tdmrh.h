#pragma once

#include "hr/hrdirectory.h"
#include "session/installsettings.h"

#include <QString>
#include <memory>
#include <optional>

namespace kelm
{

class Database;

// The HR data module, created once at start-up next to the main one and kept until the
// end of the run: the personnel window, the sheet and the import look servants up here.
// With a server in [rh] it reads the HR view through ODBC (connected on the first lookup);
// without one, the local table vw_servidor_jxn of the main database. It is itself an
// HrDirectory, so it goes wherever one is expected.
class TdmRH : public HrDirectory
{
public:
    TdmRH(const RhSettings &settings, Database &database);
    explicit TdmRH(std::unique_ptr<HrDirectory> directory);

    // The HR row of this 11-digit CPF, or nullopt. Raises HrUnavailable with the client
    // library's text when the HR database cannot be queried.
    std::optional<HrServidor> lookup(const QString &cpf) override { return m_directory->lookup(cpf); }

    // True when lookups go to the HR server of [rh].
    bool usaServidorRh() const { return m_usaServidorRh; }

private:
    std::unique_ptr<HrDirectory> m_directory;
    bool m_usaServidorRh = false;
};

} // namespace kelm
