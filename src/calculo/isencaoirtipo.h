#pragma once

// The IR exemption of each register type, an organisation's setting. The medical residents'
// grant is exempt by law (Lei 9.250/1995, art. 26, sole paragraph); no act was found that
// extends it to the multi-professional residency, so the organisation decides per type. The
// upgrade starts every type from the system's own rule, so nothing changes until an
// administrator changes it.
#include "calculo/regrascalculo.h"
#include "common/kelmerror.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace kelm
{
class TdmPrincipal;
}

namespace kelm::calculo
{

class IsencaoIrErro : public KelmError
{
public:
    using KelmError::KelmError;
};

// The rules of every type as a sheet's calculation applies them: INSS by the system's rule,
// IR unless the type is stored as exempt.
class RegrasTipos
{
public:
    explicit RegrasTipos(const QSqlDatabase &db);
    // Nothing for a type without a rule.
    std::optional<RegraTipo> regra(const QString &tipo) const;

private:
    QHash<QString, bool> m_isentoIr;
};

struct IsencaoIrTipo {
    QString tipo;
    bool isento = false;
    bool isentoPorPadrao = false; // the system's own rule
    bool operator==(const IsencaoIrTipo &) const = default;
};

// Administrators only; the refusal's text.
bool podeAlterarIsencaoIr(const TdmPrincipal &dm);
QString recusaIsencaoIr();

// Every type of tbl_tipocadastro that has withholding rules, by name.
QList<IsencaoIrTipo> isencoesIr(const QSqlDatabase &db);

// Administrators only (IsencaoIrErro otherwise, or for a type without rules). Writes the
// setting with its audit event in one transaction; nothing when it is already so. Sheets
// calculated before keep their amounts until they are calculated again.
void gravaIsencaoIr(TdmPrincipal &dm, const QString &tipo, bool isento);

} // namespace kelm::calculo
