#pragma once

#include "common/fielderror.h"
#include "reports/report.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The yearly income and withholding statement ("Comprovante de Rendimentos e de Retenção
// de Imposto de Renda na Fonte"), for one CPF or for everybody paid in a base year. Only
// closed sheets count, placed in the year of their definitive payment date.
namespace kelm
{

class Interaction;
class TdmPrincipal;

inline const QString MsgCpfDigitadoInvalido = QStringLiteral("O CPf digitado é inválido!");
inline const QString MsgAnoDigitadoInvalido = QStringLiteral("O Ano digitado é inválido.");
inline const QString MsgSemRegistrosCpfAno =
    QStringLiteral("Não existem registros para este CPF no Ano informado.");
inline const QString MsgSemRegistrosAnoBase = QStringLiteral("Não existem registros para este Ano Base.");

// Field names of the CPF and year dialog, as FieldError::field.
inline const QString CampoCpfRendimentos = QStringLiteral("CPF:");
inline const QString CampoAnoRendimentos = QStringLiteral("Ano Base:");

// The register types whose income is exempt; every other type (none included) is taxable.
// Compared exactly, case included.
QStringList tiposIsentosIr();

// True when "01/01/" followed by the year is a real date "dd/mm/yyyy".
bool anoValido(const QString &ano);

// The checks of the CPF and year dialog, in their order: an empty or invalid CPF (ValidaCPF
// may tell the person about a non-digit first), then the year. Texts are trimmed here.
std::optional<FieldError> verificaCpfAno(const QString &cpf, const QString &ano, Interaction &ui);

// One statement for the CPF in the base year, one line per register type within a month.
// Throws ReportError(MsgSemRegistrosCpfAno) when the CPF has nothing on closed sheets.
Report buildRendimentosCpfReport(TdmPrincipal &dm, const QString &cpf, const QString &ano);

// One statement per person paid in the base year, by name, each on its own pages, the
// register types of a month merged. The year text is taken as typed: one that is not a
// number finds nobody. Throws ReportError(MsgSemRegistrosAnoBase) when nobody was paid.
Report buildRendimentosTodosReport(TdmPrincipal &dm, const QString &ano);

// Shows the built report in the preview, or the reason there is none (nothing to print, a
// database failure) as an error. True when the preview was shown.
bool mostraRelatorio(Interaction &ui, const std::function<Report()> &build);

// The menu commands: preview the statement, or tell the person there is nothing to print
// (or that the database failed). True when the preview was shown.
bool imprimeRendimentosCpf(TdmPrincipal &dm, Interaction &ui, const QString &cpf, const QString &ano);
bool imprimeRendimentosTodos(TdmPrincipal &dm, Interaction &ui, const QString &ano);

} // namespace kelm
