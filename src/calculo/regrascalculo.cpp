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
    for (const LinhaAjudaTipoCadastro &linha : linhasAjudaTipoCadastro())
        if (linha.tipo == tipoCadastro)
            return RegraTipo{linha.inss, linha.ir};
    // Types the help grid leaves out but the declarations know.
    if (tipoCadastro == TipoCadastro::ServidorBolsistaComRetencaoIr)
        return RegraTipo{false, true};
    if (tipoCadastro == TipoCadastro::ServidorBolsistaIsentoIr ||
        tipoCadastro == TipoCadastro::ServidorAjudaDeCusto)
        return RegraTipo{false, false};
    return std::nullopt;
}

ResultadoInss calculaInss(const Money &bruto, const TabelaInss &tabela, const Money &jaDescontadoNoMes)
{
    ResultadoInss resultado;
    resultado.contribuicao = percentual(bruto, tabela.aliquota);
    resultado.limiteMes = percentual(tabela.teto, tabela.aliquota);
    const Money disponivel = naoNegativo(resultado.limiteMes - jaDescontadoNoMes);
    resultado.valor = std::min(resultado.contribuicao, disponivel);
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

} // namespace

ResultadoItem calculaItem(const EntradaItem &e, const TabelaInss &tabInss, const TabelaIr &tabIr)
{
    ResultadoItem r;
    if (e.regra.inss) {
        r.inss = calculaInss(e.bruto, tabInss, e.inssJaDescontadoNoMes);
        r.encargoPatronal = percentual(e.bruto, tabInss.encargo);
    }

    r.basePensaoAntes = naoNegativo(e.bruto - r.inss.valor - e.descPrevidencia);
    Money pensoesAntes;
    QList<std::optional<Money>> valores(e.pensoes.size());
    for (qsizetype i = 0; i < e.pensoes.size(); ++i)
        if (e.pensoes[i].modo == ModoPensao::Antes) {
            valores[i] = percentual(r.basePensaoAntes, e.pensoes[i].percentual);
            pensoesAntes += *valores[i];
        }

    if (e.regra.ir) {
        const std::optional<Money> dependentes = tabIr.deducaoDependente.multiply(std::max(0, e.dependentes));
        if (!dependentes)
            throw std::overflow_error("valor fora do intervalo");
        r.deducaoDependentes = *dependentes;
        r.deducoesLegais = r.inss.valor + e.descPrevidencia + r.deducaoDependentes + pensoesAntes;
        Money deducoes = r.deducoesLegais;
        if (tabIr.parametros.descontoSimplificado > deducoes) {
            deducoes = tabIr.parametros.descontoSimplificado;
            r.descontoSimplificado = true;
        }
        r.baseIr = naoNegativo(e.bruto - deducoes);
        r.irFaixa = irProgressivo(r.baseIr, tabIr.faixas);
        r.reducaoIr = reducao(e.bruto, r.irFaixa.valor, tabIr.parametros);
        r.ir = r.irFaixa.valor - r.reducaoIr;
    }

    r.basePensaoDepois = naoNegativo(r.basePensaoAntes - r.ir);
    for (qsizetype i = 0; i < e.pensoes.size(); ++i) {
        if (!valores[i])
            valores[i] = percentual(r.basePensaoDepois, e.pensoes[i].percentual);
        r.pensoes.append(*valores[i]);
        r.totalPensoes += *valores[i];
    }

    r.liquido = e.bruto - r.inss.valor - r.ir - e.descPrevidencia - e.descSindical - e.outrosDescontos -
                e.descFaltas - r.totalPensoes;
    return r;
}

} // namespace kelm::calculo
