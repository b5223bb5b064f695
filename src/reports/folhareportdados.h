#pragma once

#include "reports/report.h"
#include "util/money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// What the sheet reports read: one sheet, its items, pension items, the pairings of table
// Calculo and the external receipts of its month. Rows come back as report records keyed
// by the database's column names; date columns as QDate, money as the stored integer.
namespace kelm
{

class TdmPrincipal;

struct DadosFolha {
    int codigo = 0;
    QString processo;
    QString periodo;
    QDate dtIni;
    QDate dtFim;
    QDate dtPrevPag;
    QDate dtLiquid;
    bool fechada = false;
    QStringList projetos; // names, in project code order
};

// The INSS table row in force for a liquidation date.
struct FaixaInss {
    Money aliquota; // percent, as stored (11% is 11,0000)
    Money teto;
};

// Throws ReportError when the sheet does not exist.
DadosFolha lerDadosFolha(TdmPrincipal &dm, int codFolha);
bool folhaTemItens(TdmPrincipal &dm, int codFolha);

// Items with the person and sheet columns, by register type then name. `ate2011` reads the
// item's dependants instead of the person's (and no food allowance).
ReportRecords itensPorTipo(TdmPrincipal &dm, int codFolha, bool ate2011);
// Items whose function is registered, by function then name.
ReportRecords itensPorFuncao(TdmPrincipal &dm, int codFolha);
// Items and pension items with their bank data, by bank then name.
ReportRecords itensPorBanco(TdmPrincipal &dm, int codFolha);

// Items of the sheets Calculo pairs with this one, for this sheet's people, liquidated
// (INSS) or paid (IR) in the month of `mes`; by CPF.
ReportRecords outrosPagamentosInss(TdmPrincipal &dm, int codFolha, const QDate &mes);
ReportRecords outrosPagamentosIr(TdmPrincipal &dm, int codFolha, const QDate &mes);
// The sheet's pension items with their beneficiary, by discounted CPF.
ReportRecords descontosPensao(TdmPrincipal &dm, int codFolha);
// Per CPF of this sheet's people: receipts from other sources in the month of `mes`
// (valorreceb_recebeextinss and descInssExt summed); by CPF.
ReportRecords recebimentosExternos(TdmPrincipal &dm, int codFolha, const QDate &mes);

// Statement rows: all the sheet's items by name, or the one item of `cpf`.
ReportRecords dadosComprovantes(TdmPrincipal &dm, int codFolha, const QString &cpf = {});

// The last INSS row dated strictly before `liquidacao`; none when the table has no such row.
std::optional<FaixaInss> faixaInssAntesDe(TdmPrincipal &dm, const QDate &liquidacao);
// Rate × receipts, limited to rate × ceiling, truncated to cents.
Money inssSobreRecebimentos(const Money &recebimentos, const FaixaInss &faixa);

} // namespace kelm
