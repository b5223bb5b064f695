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
// Nothing for a type the system does not know: such an item is not calculated.
std::optional<RegraTipo> regraDoTipo(const QString &tipoCadastro);

// One row of INSS valid on a date.
struct TabelaInss {
    Money teto;        // contribution ceiling
    Money aliquota;    // employee rate, percent
    Money encargo;     // the organisation's own charge, percent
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
    Depois, // computed on what is left after the IR
};

struct Pensao {
    Money percentual;
    ModoPensao modo = ModoPensao::Depois;
};

// Rate × gross, capped so that the month's total for the person does not pass rate × ceiling.
// `jaDescontadoNoMes` is the INSS already discounted in the month elsewhere (other sheets,
// external receipts).
struct ResultadoInss {
    Money contribuicao; // rate × gross, before the cap
    Money limiteMes;    // rate × ceiling
    Money valor;        // what is discounted
};
ResultadoInss calculaInss(const Money &bruto, const TabelaInss &tabela, const Money &jaDescontadoNoMes);

// Progressive IR on a base; zero below the first bracket.
struct ResultadoIrFaixa {
    std::optional<FaixaIr> faixa; // the bracket applied
    Money valor;
};
ResultadoIrFaixa irProgressivo(const Money &base, const QList<FaixaIr> &faixas);

// Everything an item's calculation needs.
struct EntradaItem {
    Money bruto;
    RegraTipo regra;
    Money inssJaDescontadoNoMes;
    Money descPrevidencia; // pension fund
    Money descSindical;
    Money outrosDescontos;
    Money descFaltas;
    int dependentes = 0;
    QList<Pensao> pensoes;
};

struct ResultadoItem {
    ResultadoInss inss;          // zero for a type without INSS
    Money encargoPatronal;       // the organisation's own charge on the item
    Money basePensaoAntes;       // gross − INSS − pension fund
    Money basePensaoDepois;      // the same less the IR
    QList<Money> pensoes;        // one per pension, in the order given
    Money totalPensoes;
    Money deducaoDependentes;
    Money deducoesLegais;        // INSS + pension fund + dependants + pensions "Antes"
    bool descontoSimplificado = false;
    Money baseIr;                // never negative
    ResultadoIrFaixa irFaixa;
    Money reducaoIr;
    Money ir;
    Money liquido;               // may be negative: the closing refuses it
};

ResultadoItem calculaItem(const EntradaItem &entrada, const TabelaInss &inss, const TabelaIr &ir);

} // namespace kelm::calculo
