#include "calculo/regrascalculo.h"

#include "common/registertypes.h"

#include <algorithm>
#include <stdexcept>

namespace kelm::calculo
{

namespace
{

constexpr RoundingMode Arredondamento = RoundingMode::HalfAwayFromZero;

// Amount × percent, rounded once to cents.
Money percentual(const Money &valor, const Money &taxa)
{
    const std::optional<Money> produto = valor.timesPercent(taxa, Arredondamento, 2);
    if (!produto)
        throw std::overflow_error("valor fora do intervalo");
    return *produto;
}

Money naoNegativo(const Money &valor)
{
    return valor.isNegative() ? Money() : valor;
}

} // namespace

std::optional<RegraTipo> regraDoTipo(const QString &tipoCadastro)
{
    const std::optional<LinhaAjudaTipoCadastro> linha = retencoesPadraoDoTipo(tipoCadastro);
    if (!linha)
        return std::nullopt;
    return RegraTipo{linha->inss, linha->ir};
}

ResultadoInss calculaInss(const Money &bruto, const TabelaInss &tabela, const Money &baseJaUsadaNoMes)
{
    ResultadoInss resultado;
    resultado.contribuicao = percentual(bruto, tabela.aliquota);
    resultado.baseRestante = naoNegativo(tabela.teto - baseJaUsadaNoMes);
    resultado.base = std::min(naoNegativo(bruto), resultado.baseRestante);
    resultado.valor = percentual(resultado.base, tabela.aliquota);
    return resultado;
}

ResultadoIrFaixa irProgressivo(const Money &base, const QList<FaixaIr> &faixas)
{
    ResultadoIrFaixa resultado;
    for (const FaixaIr &faixa : faixas)
        if (base >= faixa.baseCalculo)
            resultado.faixa = faixa;
    if (!resultado.faixa)
        return resultado;
    const Money bruto = percentual(base, resultado.faixa->aliquota) - resultado.faixa->deduzir;
    resultado.valor = naoNegativo(bruto.roundedTo(2, Arredondamento));
    return resultado;
}

namespace
{

Money reducao(const Money &bruto, const Money &imposto, const ParametrosIr &p)
{
    if (imposto.isZero())
        return {};
    Money valor;
    if (!p.limiteIsencao.isZero() && bruto <= p.limiteIsencao)
        valor = p.reducaoMaxima;
    else if (!p.limiteReducao.isZero() && bruto <= p.limiteReducao)
        valor = naoNegativo(p.reducaoConstante - percentual(bruto, p.reducaoPercentual));
    return std::min(valor, imposto);
}

// The month's IR for a given amount of this sheet's "Depois" alimony, written into r.
void irDoMes(const EntradaItem &e, const TabelaIr &tabIr, const Money &pensoesDepois, ResultadoItem &r)
{
    r.deducoesLegais = r.inss.valor + e.descPrevidencia + r.deducaoDependentes + pensoesDepois;
    for (qsizetype i = 0; i < e.pensoes.size(); ++i)
        if (e.pensoes[i].modo == ModoPensao::Antes)
            r.deducoesLegais += r.pensoes[i];
    r.brutoMes = r.brutoTributavel + e.mesIr.bruto;
    r.deducoesMes = r.deducoesLegais + e.mesIr.deducoes;
    Money deducoes = r.deducoesMes;
    r.descontoSimplificado = tabIr.parametros.descontoSimplificado > deducoes;
    if (r.descontoSimplificado)
        deducoes = tabIr.parametros.descontoSimplificado;
    r.baseIr = naoNegativo(r.brutoMes - deducoes);
    r.irFaixa = irProgressivo(r.baseIr, tabIr.faixas);
    r.reducaoIr = reducao(r.brutoMes, r.irFaixa.valor, tabIr.parametros);
    r.irMes = r.irFaixa.valor - r.reducaoIr;
    r.irDiferenca = r.irMes - e.mesIr.irRetido;
    r.ir = naoNegativo(r.irDiferenca);
    r.dispensado = e.dispensaIrAte10 && !r.ir.isZero() && r.ir <= Money::fromReais(10);
    if (r.dispensado)
        r.ir = Money();
}

// This sheet's "Depois" alimony on what is left after the IR.
Money pensoesDepois(const EntradaItem &e, ResultadoItem &r)
{
    r.basePensaoDepois = naoNegativo(r.basePensaoAntes - r.ir);
    Money total;
    for (qsizetype i = 0; i < e.pensoes.size(); ++i)
        if (e.pensoes[i].modo == ModoPensao::Depois) {
            r.pensoes[i] = percentual(r.basePensaoDepois, e.pensoes[i].percentual);
            total += r.pensoes[i];
        }
    return total;
}

} // namespace

ResultadoItem calculaItem(const EntradaItem &e, const TabelaInss &tabInss, const TabelaIr &tabIr)
{
    ResultadoItem r;
    r.brutoTributavel = naoNegativo(e.bruto - e.descFaltas);
    if (e.regra.inss) {
        r.inss = calculaInss(r.brutoTributavel, tabInss, e.baseInssJaUsadaNoMes);
        r.encargoPatronal = percentual(r.brutoTributavel, tabInss.encargo);
    }

    r.basePensaoAntes = naoNegativo(r.brutoTributavel - r.inss.valor - e.descPrevidencia);
    r.pensoes = QList<Money>(e.pensoes.size());
    for (qsizetype i = 0; i < e.pensoes.size(); ++i)
        if (e.pensoes[i].modo == ModoPensao::Antes)
            r.pensoes[i] = percentual(r.basePensaoAntes, e.pensoes[i].percentual);

    if (e.regra.ir) {
        const std::optional<Money> dependentes = tabIr.deducaoDependente.multiply(std::max(0, e.dependentes));
        if (!dependentes)
            throw std::overflow_error("valor fora do intervalo");
        r.deducaoDependentes = *dependentes;
        // Court-ordered alimony is deductible whatever its base (Lei 9.250/1995, art. 4º, II), so
        // the "Depois" alimony and the IR depend on each other. Starting from no alimony, each
        // round computes the IR with the alimony found so far and the alimony on what the IR
        // leaves. More alimony never raises the IR, so the alimony never falls from one round to
        // the next; it moves by whole cents and never passes the percentages of basePensaoAntes:
        // the rounds end, at the smallest amount that reproduces itself. With the IR's slope at
        // most 27,5 % the change shrinks every round and two or three rounds suffice.
        Money depois;
        for (;;) {
            irDoMes(e, tabIr, depois, r);
            const Money seguinte = pensoesDepois(e, r);
            if (seguinte == depois)
                break;
            if (seguinte < depois)
                throw std::logic_error("pensão Depois decrescente");
            depois = seguinte;
        }
    } else {
        pensoesDepois(e, r);
    }
    for (const Money &valor : r.pensoes)
        r.totalPensoes += valor;

    r.liquido = e.bruto - r.inss.valor - r.ir - e.descPrevidencia - e.descSindical - e.outrosDescontos -
                e.descFaltas - r.totalPensoes;
    return r;
}

} // namespace kelm::calculo
