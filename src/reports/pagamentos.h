#pragma once

#include "reports/report.h"

#include <QList>
#include <QString>

// The payment listings of the Relatório menu: the payments to one CPF in a year, the
// closed sheets of one project in a year and all closed sheets of a year. Landscape, with
// the standard heading and footer; open sheets never appear.
namespace kelm
{

class Interaction;
class TdmPrincipal;

inline const QString TituloPagamentosPorMes = QStringLiteral("PAGAMENTOS REALIZADOS - POR MÊS");
inline const QString TituloFolhasPorProjeto = QStringLiteral("FOLHAS DE PAGAMENTO POR PROJETO");
inline const QString TituloFolhasPorMes = QStringLiteral("FOLHAS DE PAGAMENTO POR MÊS");

inline const QString MsgSemRegistrosParametros =
    QStringLiteral("Não existem registros correspondentes aos parâmetros.");
inline const QString MsgProjetoInexistente = QStringLiteral("Projeto inexistente.");

struct ProjetoOpcao {
    qint64 codigo = 0;
    QString nome;
    bool operator==(const ProjetoOpcao &) const = default;
};

// Every project, by name, for the project dialog's list.
QList<ProjetoOpcao> listaProjetos(TdmPrincipal &dm);
// True when the code text names a row of tbl_projeto (an empty text names none).
bool projetoExiste(TdmPrincipal &dm, const QString &codigo);

// The CPF's items on closed sheets paid in the year, grouped by month of payment, with
// the count of payments and the sums per month and for the year. Throws
// ReportError(MsgSemRegistrosCpfAno) when there is none.
Report buildPagamentosCpfReport(TdmPrincipal &dm, const QString &cpf, const QString &ano);
// The closed sheets linked to the project, with the sums of their items planned for
// payment in the year (the items' own planned date, not the sheet's payment date). Throws
// ReportError(MsgSemRegistrosParametros) when there is none.
Report buildFolhasProjetoReport(TdmPrincipal &dm, const QString &codigoProjeto, const QString &ano);
// Every closed sheet paid in the year with the sums of its items, grouped by month of
// payment. Throws ReportError(MsgSemRegistrosParametros) when there is none.
Report buildFolhasAnoReport(TdmPrincipal &dm, const QString &ano);

// The menu commands: preview the listing, or tell the person why there is none. True
// when the preview was shown.
bool imprimePagamentosCpf(TdmPrincipal &dm, Interaction &ui, const QString &cpf, const QString &ano);
bool imprimeFolhasProjeto(TdmPrincipal &dm, Interaction &ui, const QString &codigoProjeto,
                          const QString &ano);
bool imprimeFolhasAno(TdmPrincipal &dm, Interaction &ui, const QString &ano);

} // namespace kelm
