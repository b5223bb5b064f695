#pragma once

// The withholding and net-pay rules on plain values: no database, no dates. The sheet
// calculation fetches the tables and the month's other payments and hands them here.
//
// Rounding: every product of an amount by a rate is rounded once, to cents, half away from
// zero (the commercial rounding of the tax forms); differences of amounts in cents are exact.
// The IR of a bracket is (base × rate, rounded to cents) − the bracket's deduction, then
// rounded to cents again in case the deduction was typed with more places.
#include "util/money.h"

#include <QList>
#include <QString>
#include <optional>

namespace kelm::calculo
{

// Which withholdings a register type bears (the help grid "Ajuda - Tipo de Cadastro").
struct RegraTipo {
    bool inss = false;
    bool ir = false;
};
// The system's own rule; nothing for a type the system does not know: such an item is not
// calculated. A sheet's calculation reads the stored IR exemption instead (RegrasTipos).
std::optional<RegraTipo> regraDoTipo(const QString &tipoCadastro);

// One row of INSS valid on a date.
struct TabelaInss {
    Money teto;     // contribution ceiling
    Money aliquota; // employee rate, percent
    Money encargo;  // the organisation's own charge, percent
};

// One bracket of FaixaIR: from baseCalculo on, base × aliquota − deduzir.
struct FaixaIr {
    Money baseCalculo;
    Money aliquota;
    Money deduzir;
};

// Parameters the brackets cannot express, each zero when not in force.
struct ParametrosIr {
    // Monthly simplified discount: taken instead of the legal deductions when larger.
    Money descontoSimplificado;
    // Reduction of the tax for low incomes: up to reducaoMaxima when the gross is at most
    // limiteIsencao; reducaoConstante − gross × reducaoPercentual % when it is at most
    // limiteReducao; never more than the tax itself.
    Money limiteIsencao;
    Money reducaoMaxima;
    Money limiteReducao;
    Money reducaoConstante;
    Money reducaoPercentual;
};

struct TabelaIr {
    Money deducaoDependente;
    QList<FaixaIr> faixas; // ascending by baseCalculo
    ParametrosIr parametros;
};

enum class ModoPensao {
    Antes,  // computed before the IR and deducted from its base
    Depois, // computed on what is left after the IR, and deducted from its base too
};

struct Pensao {
    Money percentual;
    ModoPensao modo = ModoPensao::Depois;
};

// Rate × the part of the gross the month's ceiling still admits: the contribution base of all
// sources together is capped at the ceiling (Lei 8.212/1991, art. 28, III and § 5º), so the
// gross already counted in the month elsewhere (other sheets, external receipts) is taken
// from the ceiling, whatever rate the other source applied.
struct ResultadoInss {
    Money contribuicao; // rate × gross, before the cap
    Money baseRestante; // ceiling − gross already counted, never negative
    Money base;         // min(gross, baseRestante)
    Money valor;        // rate × base: what is discounted
};
ResultadoInss calculaInss(const Money &bruto, const TabelaInss &tabela, const Money &baseJaUsadaNoMes);

// Progressive IR on a base; zero below the first bracket.
struct ResultadoIrFaixa {
    std::optional<FaixaIr> faixa; // the bracket applied
    Money valor;
};
ResultadoIrFaixa irProgressivo(const Money &base, const QList<FaixaIr> &faixas);

// What the person's other sheets of the same paying source, paid in the same month, already
// hold: the IR is due on the month's sum (Lei 7.713/1988, art. 7º § 1º).
struct MesIr {
    Money bruto;    // taxable gross (absences out)
    Money deducoes; // their INSS, pension fund and alimony
    Money irRetido; // the IR they withheld
};

// Everything an item's calculation needs.
struct EntradaItem {
    Money bruto;
    RegraTipo regra;
    Money baseInssJaUsadaNoMes; // gross already counted against the INSS ceiling this month
    MesIr mesIr;
    Money descPrevidencia; // pension fund
    Money descSindical;
    Money outrosDescontos;
    Money descFaltas; // remuneration not paid: out of the INSS and IR bases
    int dependentes = 0;
    QList<Pensao> pensoes;
    bool dispensaIrAte10 = false; // IR of R$ 10,00 or less not withheld (Lei 9.430/1996, art. 67)
};

struct ResultadoItem {
    Money brutoTributavel;  // gross − absences
    ResultadoInss inss;     // zero for a type without INSS
    Money encargoPatronal;  // the organisation's own charge on the item
    Money basePensaoAntes;  // taxable gross − INSS − pension fund
    Money basePensaoDepois; // the same less the IR
    QList<Money> pensoes;   // one per pension, in the order given
    Money totalPensoes;
    Money deducaoDependentes;
    Money deducoesLegais; // this sheet's INSS + pension fund + dependants + alimony
    // The month's sum at this paying source (this sheet and the others of MesIr).
    Money brutoMes;
    Money deducoesMes; // legal deductions of the month
    bool descontoSimplificado = false;
    Money baseIr; // the month's base, never negative
    ResultadoIrFaixa irFaixa;
    Money reducaoIr;
    Money irMes;             // IR of the month's sum
    Money irDiferenca;       // irMes − IR already withheld; may be negative
    bool dispensado = false; // a difference of R$ 10,00 or less left unwithheld
    Money ir;                // withheld by this sheet: never negative
    Money liquido;           // may be negative: the closing refuses it
};

ResultadoItem calculaItem(const EntradaItem &entrada, const TabelaInss &inss, const TabelaIr &ir);

} // namespace kelm::calculo
