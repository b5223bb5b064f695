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
    for (const QString &aviso : m.avisos)
        t << QStringLiteral("ATENÇÃO: ") + aviso;
    t << QStringLiteral("Data de liquidação: %1 (competência e tabela do INSS)").arg(d(m.liquidacao));
    t << QStringLiteral("Data de pagamento: %1 (mês e tabelas do IR)").arg(d(m.pagamento));
    t << QStringLiteral("INSS: tabela vigente a partir de %1: teto %2, alíquota %3")
             .arg(d(tab.vigenciaInss), v(tab.inss.teto), pct(tab.inss.aliquota));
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
    t << QStringLiteral(
             "  INSS: já contado no mês: outras folhas bruto %1 (INSS %2), recebimentos externos bruto "
             "%3 (INSS %4); base restante até o teto %5; base %6 × alíquota → INSS %7")
             .arg(v(l.brutoOutrasFolhas), v(l.inssOutrasFolhas), v(l.brutoExterno), v(l.inssExterno),
                  v(r.baseRestante), v(r.base), v(r.valor));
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
    const MesIr &mes = l.entrada.mesIr;
    t << QStringLiteral(
             "  IR: deduções desta folha %1 (INSS, previdência %2, %3 dependente(s) = %4, pensões)")
             .arg(v(r.deducoesLegais), v(l.entrada.descPrevidencia))
             .arg(l.entrada.dependentes)
             .arg(v(r.deducaoDependentes));
    if (!l.folhasDoMes.isEmpty()) {
        QStringList folhas;
        for (const int folha : l.folhasDoMes)
            folhas << QString::number(folha);
        t << QStringLiteral("  IR: soma do mês com as folhas %1 da mesma fonte pagadora: bruto %2 + %3 = %4; "
                            "deduções %5 + %6 = %7; IR já retido %8")
                 .arg(folhas.join(QStringLiteral(", ")), v(r.brutoTributavel), v(mes.bruto), v(r.brutoMes),
                      v(r.deducoesLegais), v(mes.deducoes), v(r.deducoesMes), v(mes.irRetido));
    }
    if (r.descontoSimplificado)
        t << QStringLiteral("  IR: usado o desconto simplificado, maior que as deduções");
    if (r.irFaixa.faixa)
        t << QStringLiteral("  IR: base %1 na faixa a partir de %2: %3 − %4 = %5; redução %6 → IR do mês %7")
                 .arg(v(r.baseIr), v(r.irFaixa.faixa->baseCalculo), pct(r.irFaixa.faixa->aliquota),
                      v(r.irFaixa.faixa->deduzir), v(r.irFaixa.valor), v(r.reducaoIr), v(r.irMes));
    else
        t << QStringLiteral("  IR: base %1 abaixo da primeira faixa → IR do mês 0,00").arg(v(r.baseIr));
    if (!l.folhasDoMes.isEmpty())
        t << QStringLiteral("  IR: %1 − já retido %2 = %3%4")
                 .arg(v(r.irMes), v(mes.irRetido), v(r.irDiferenca),
                      r.irDiferenca.isNegative() ? QStringLiteral(" (negativa: nada a reter nesta folha)")
                                                 : QString());
    if (r.dispensado)
        t << QStringLiteral("  IR: %1, até R$ 10,00: dispensada a retenção (Lei 9.430/1996, art. 67)")
                 .arg(v(r.irDiferenca));
    t << QStringLiteral("  IR: retido nesta folha %1").arg(v(r.ir));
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
        if (l.situacao == SituacaoItem::Calculado && !l.entrada.descFaltas.isZero())
            t << QStringLiteral("  Faltas: %1; bruto para o INSS e o IR %2")
                     .arg(v(l.entrada.descFaltas), v(l.resultado.brutoTributavel));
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
