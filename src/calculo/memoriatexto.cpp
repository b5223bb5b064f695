#include "calculo/memoriatexto.h"

#include "calculo/calculofolha.h"
#include "util/dates.h"

namespace kelm::calculo
{

namespace
{

QString v(const Money &valor)
{
    return valor.toString();
}

// A rate with the places it was typed with: "11,00%", "27,50%", "13,3145%".
QString pct(const Money &taxa)
{
    const bool quatro = taxa.roundedTo(2, RoundingMode::HalfAwayFromZero) != taxa;
    return taxa.toPlainString(quatro ? 4 : 2) + u'%';
}

QString d(const QDate &data)
{
    return dates::toDisplay(data);
}

void cabecalho(const MemoriaCalculo &m, QStringList &t)
{
    const TabelasVigentes &tab = m.tabelas;
    t << QStringLiteral("Memória de cálculo da folha %1 - %2").arg(m.codFolha).arg(m.nomeFolha);
    t << QStringLiteral("Data de liquidação: %1 (tabelas vigentes nessa data)").arg(d(m.liquidacao));
    t << QStringLiteral("INSS: tabela vigente a partir de %1: teto %2, alíquota %3, limite no mês %4")
             .arg(d(tab.vigenciaInss), v(tab.inss.teto), pct(tab.inss.aliquota),
                  v(calculaInss(Money(), tab.inss, Money()).limiteMes));
    t << QStringLiteral("IR: dedução por dependente %1 (vigente a partir de %2); faixas vigentes a partir de %3:")
             .arg(v(tab.ir.deducaoDependente), d(tab.vigenciaIr), d(tab.vigenciaFaixas));
    for (const FaixaIr &f : tab.ir.faixas)
        t << QStringLiteral("    a partir de %1: %2, deduzir %3").arg(v(f.baseCalculo), pct(f.aliquota), v(f.deduzir));
    if (tab.vigenciaParametros) {
        const ParametrosIr &p = tab.ir.parametros;
        t << QStringLiteral("Parâmetros do IR vigentes a partir de %1: desconto simplificado %2; redução total até "
                            "%3 (máximo %4); redução parcial até %5 (%6 − %7 do bruto)")
                 .arg(d(*tab.vigenciaParametros), v(p.descontoSimplificado), v(p.limiteIsencao), v(p.reducaoMaxima),
                      v(p.limiteReducao), v(p.reducaoConstante), pct(p.reducaoPercentual));
    }
}

void inss(const LinhaMemoria &l, QStringList &t)
{
    const ResultadoInss &r = l.resultado.inss;
    if (!l.entrada.regra.inss) {
        t << QStringLiteral("  INSS: o tipo de cadastro não tem retenção do INSS: 0,00");
        return;
    }
    t << QStringLiteral("  INSS: alíquota × bruto = %1; já descontado no mês: outras folhas %2 (bruto %3), "
                        "recebimentos externos %4 (bruto %5); limite no mês %6 → INSS %7")
             .arg(v(r.contribuicao), v(l.inssOutrasFolhas), v(l.brutoOutrasFolhas), v(l.inssExterno),
                  v(l.brutoExterno), v(r.limiteMes), v(r.valor));
}

void pensoes(const LinhaMemoria &l, QStringList &t)
{
    const ResultadoItem &r = l.resultado;
    for (const PensaoCalculada &p : l.pensoes) {
        const bool antes = p.pensao.modo == ModoPensao::Antes;
        t << QStringLiteral("  Pensão (%1) para %2 - %3: %4 × %5 = %6")
                 .arg(antes ? QStringLiteral("Antes") : QStringLiteral("Depois"), p.cpfBeneficiario,
                      p.nomeBeneficiario, pct(p.pensao.percentual),
                      v(antes ? r.basePensaoAntes : r.basePensaoDepois), v(p.valor));
    }
}

void ir(const LinhaMemoria &l, QStringList &t)
{
    const ResultadoItem &r = l.resultado;
    if (!l.entrada.regra.ir) {
        t << QStringLiteral("  IR: o tipo de cadastro é isento do IR: 0,00");
        return;
    }
    t << QStringLiteral("  IR: deduções legais %1 (INSS, previdência %2, %3 dependente(s) = %4, pensões Antes)%5")
             .arg(v(r.deducoesLegais), v(l.entrada.descPrevidencia))
             .arg(l.entrada.dependentes)
             .arg(v(r.deducaoDependentes),
                  r.descontoSimplificado ? QStringLiteral("; usado o desconto simplificado") : QString());
    if (r.irFaixa.faixa)
        t << QStringLiteral("  IR: base %1 na faixa a partir de %2: %3 − %4 = %5; redução %6 → IR %7")
                 .arg(v(r.baseIr), v(r.irFaixa.faixa->baseCalculo), pct(r.irFaixa.faixa->aliquota),
                      v(r.irFaixa.faixa->deduzir), v(r.irFaixa.valor), v(r.reducaoIr), v(r.ir));
    else
        t << QStringLiteral("  IR: base %1 abaixo da primeira faixa → IR 0,00").arg(v(r.baseIr));
}

} // namespace

QStringList textoMemoria(const MemoriaCalculo &m)
{
    QStringList t;
    cabecalho(m, t);
    for (const LinhaMemoria &l : m.linhas) {
        t << QString();
        t << QStringLiteral("%1 - %2 - %3").arg(l.cpf, l.nome, l.tipoCadastro);
        t << QStringLiteral("  Situação: %1").arg(textoSituacao(l.situacao));
        t << QStringLiteral("  Bruto: %1").arg(v(l.entrada.bruto));
        if (l.situacao == SituacaoItem::Manual) {
            t << QStringLiteral("  Gravado: INSS %1, IR %2, líquido %3")
                     .arg(v(l.inssGravado), v(l.irGravado), v(l.liquidoGravado));
            continue;
        }
        if (l.situacao == SituacaoItem::SemRegra)
            continue;
        inss(l, t);
        pensoes(l, t);
        ir(l, t);
        const EntradaItem &e = l.entrada;
        t << QStringLiteral("  Líquido: bruto − INSS − IR − previdência %1 − sindical %2 − outros %3 − faltas %4 − "
                            "pensões %5 = %6")
                 .arg(v(e.descPrevidencia), v(e.descSindical), v(e.outrosDescontos), v(e.descFaltas),
                      v(l.resultado.totalPensoes), v(l.resultado.liquido));
    }
    return t;
}

} // namespace kelm::calculo
