#pragma once

#include "reports/folhareportdados.h"
#include "reports/report.h"

#include <QDate>
#include <optional>

// The parts the sheet lists share: the sheet data in the title and the sub-lists printed
// after the general totals.
namespace kelm::folhabandas
{

enum class Cabecalho {
    Padrao, // "Dt. início:", "Dt. fim:", "Período:"
    Banco,  // "Data de pgto.:", "Data Início:", "Data Fim:", "Período:"
    Ate2011 // the standard one with the payment and liquidation dates
};

// The landscape list with the wide right margin and the sheet data in its title band.
Report relatorioDaFolha(TdmPrincipal &dm, const QString &titulo, const DadosFolha &folha,
                        Cabecalho cabecalho);

// Text styles and the caption of a sheet list's totals lines.
const TextStyle &texto();
const TextStyle &negrito();

// A column of a sheet list: caption, field and whether its amounts are summed in the
// group footers and the summary. Amounts and counts are right-aligned.
struct Coluna {
    qreal x;
    qreal largura;
    QString legenda;
    QString campo;
    ReportFormat formato = {};
    bool direita = false;
    bool somar = false;
};

enum class Legendas { NoGrupo, NaPagina };

// One grouping level on `colunaGrupo` whose header prints `tituloGrupo`, every group kept on
// one page where it fits; the column captions under each group's heading or at the top of
// each page; the detail; "Totais do Grupo:" and "Totais Gerais:" with "Qtd.:" at `xQtd`
// and the summed columns. The summary's sub-lists, if any, go below its totals.
void montarLista(Report &relatorio, const QString &colunaGrupo, ReportComputation tituloGrupo,
                 const QList<Coluna> &colunas, qreal xQtd, Legendas legendas = Legendas::NoGrupo);

// Which list the sub-lists follow: the list by function words its headings otherwise,
// the list up to 2011 computes the INSS of the external receipts.
enum class SubListas { PorTipo, PorFuncao, Ate2011 };

// The months the sub-lists' headings name; their rows follow the sheet's own dates.
struct MesesSubListas {
    QDate liquidacao;
    QDate pagamento;
    QDate inicio;
};

// Adds, below the summary's own items, the four sub-lists in their order, each kept on one
// page where it fits. The summary band's height is where the first one starts.
void adicionarSubListas(Report &relatorio, TdmPrincipal &dm, const DadosFolha &folha,
                        const MesesSubListas &meses, SubListas variante);

} // namespace kelm::folhabandas
