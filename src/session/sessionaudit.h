#pragma once

#include <QString>
#include <QStringList>
#include <functional>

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
    // Records `evento` and runs `change` in one transaction: both stay or neither does. A
    // failure of either is raised as it came.
    void recordTogether(const QString &evento, const std::function<void()> &change) const;
    // False for the tool without a session: record() writes nothing.
    bool recording() const { return m_dm != nullptr; }

private:
    TdmPrincipal *m_dm = nullptr;
};

// How events name a file: "<name> - pasta <folder>", the name first, so that the history's
// cut of a long event takes the end of the folder rather than the name.
QString eventoArquivo(const QString &path);

// How events name a person: "JOSE DA SILVA - CPF 123.456.789-09". A CPF that is not 11
// digits is written as stored; without a name, "CPF 123.456.789-09" alone.
QString eventoPessoa(const QString &nome, const QString &cpf);

// How a change event names the fields changed: " - campos: Nome, Telefone", or nothing when
// none is named.
QString eventoCampos(const QStringList &campos);

} // namespace kelm
