// Worked examples of the withholding rules. The tables are the rows the upgrade ships
// (INSS from 2006-04-01: ceiling 2801,56, 11 %, charge 20 %; IR from 2007-01-01: 132,05 per
// dependant, brackets 1313,70 15 % −197,05 and 2625,13 27,5 % −525,19). Every expected amount
// is worked by hand in the row's comment: products rounded to cents, half away from zero.
#include "calculo/regrascalculo.h"
#include "common/registertypes.h"

#include <QTest>

using namespace kelm;
using namespace kelm::calculo;

namespace
{

Money m(const char *texto)
{
    return *Money::parse(QString::fromUtf8(texto));
}

TabelaInss inss2006()
{
    return {m("2801,56"), m("11"), m("20")};
}

TabelaIr ir2007()
{
    TabelaIr tabela;
    tabela.deducaoDependente = m("132,05");
    tabela.faixas = {{m("1313,70"), m("15"), m("197,05")}, {m("2625,13"), m("27,5"), m("525,19")}};
    return tabela;
}

RegraTipo regra(const QString &tipo)
{
    return *regraDoTipo(tipo);
}

} // namespace

class TestRegrasCalculo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void inss_data()
    {
        QTest::addColumn<Money>("bruto");
        QTest::addColumn<Money>("jaDescontado");
        QTest::addColumn<Money>("esperado");
        // 1000,00 × 11 % = 110,00; limit 2801,56 × 11 % = 308,1716 → 308,17
        QTest::newRow("abaixo do teto") << m("1000") << Money() << m("110");
        // 1234,56 × 11 % = 135,8016 → 135,80
        QTest::newRow("centavos arredondados") << m("1234,56") << Money() << m("135,80");
        // 1000,05 × 11 % = 110,0055 → 110,01 (half away from zero)
        QTest::newRow("meio centavo para cima") << m("1000,05") << Money() << m("110,01");
        // 3000,00 × 11 % = 330,00 > 308,17 → 308,17
        QTest::newRow("acima do teto") << m("3000") << Money() << m("308,17");
        // 2801,56 × 11 % = 308,17 = limit
        QTest::newRow("exatamente no teto") << m("2801,56") << Money() << m("308,17");
        // 2000,00 × 11 % = 220,00; 308,17 − 200,00 = 108,17 left in the month
        QTest::newRow("outros pagamentos no mês") << m("2000") << m("200") << m("108,17");
        // external receipts already discounted 308,17: nothing left
        QTest::newRow("externos já no teto") << m("1500") << m("308,17") << Money();
        // more than the limit already discounted elsewhere: never negative
        QTest::newRow("externos acima do teto") << m("1500") << m("400") << Money();
    }
    void inss()
    {
        QFETCH(Money, bruto);
        QFETCH(Money, jaDescontado);
        QFETCH(Money, esperado);
        const ResultadoInss r = calculaInss(bruto, inss2006(), jaDescontado);
        QCOMPARE(r.valor, esperado);
        QCOMPARE(r.limiteMes, m("308,17"));
    }

    void irProgressivo_data()
    {
        QTest::addColumn<Money>("base");
        QTest::addColumn<Money>("esperado");
        QTest::newRow("zero") << Money() << Money();
        // below the first bracket
        QTest::newRow("1313,69") << m("1313,69") << Money();
        // 1313,70 × 15 % = 197,055 → 197,06 − 197,05 = 0,01
        QTest::newRow("limite da primeira faixa") << m("1313,70") << m("0,01");
        // 2000,00 × 15 % = 300,00 − 197,05 = 102,95
        QTest::newRow("primeira faixa") << m("2000") << m("102,95");
        // 2625,12 × 15 % = 393,768 → 393,77 − 197,05 = 196,72
        QTest::newRow("topo da primeira faixa") << m("2625,12") << m("196,72");
        // 2625,13 × 27,5 % = 721,91075 → 721,91 − 525,19 = 196,72
        QTest::newRow("limite da segunda faixa") << m("2625,13") << m("196,72");
        // 5000,00 × 27,5 % = 1375,00 − 525,19 = 849,81
        QTest::newRow("segunda faixa") << m("5000") << m("849,81");
    }
    void irProgressivo()
    {
        QFETCH(Money, base);
        QFETCH(Money, esperado);
        QCOMPARE(calculo::irProgressivo(base, ir2007().faixas).valor, esperado);
    }

    void item_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<Money>("bruto");
        QTest::addColumn<int>("dependentes");
        QTest::addColumn<QList<Pensao>>("pensoes");
        QTest::addColumn<Money>("inss");
        QTest::addColumn<Money>("ir");
        QTest::addColumn<Money>("pensao");
        QTest::addColumn<Money>("liquido");
        const QList<Pensao> nenhuma;

        // INSS 308,17 (ceiling); base 3000 − 308,17 = 2691,83 × 27,5 % = 740,25325 → 740,25 − 525,19
        // = 215,06; net 3000 − 308,17 − 215,06 = 2476,77
        QTest::newRow("autônomo acima do teto") << TipoCadastro::Autonomo << m("3000") << 0 << nenhuma
                                                << m("308,17") << m("215,06") << Money() << m("2476,77");
        // INSS 308,17; dependants 2 × 132,05 = 264,10; base 3000 − 308,17 − 264,10 = 2427,73
        // × 15 % = 364,1595 → 364,16 − 197,05 = 167,11; net 3000 − 308,17 − 167,11 = 2524,72
        QTest::newRow("dois dependentes") << TipoCadastro::Autonomo << m("3000") << 2 << nenhuma << m("308,17")
                                          << m("167,11") << Money() << m("2524,72");
        // INSS 1000 × 11 % = 110,00; base 890,00 below the first bracket; net 890,00
        QTest::newRow("autônomo abaixo da faixa") << TipoCadastro::Autonomo << m("1000") << 0 << nenhuma
                                                  << m("110") << Money() << Money() << m("890");
        // INSS 308,17; pension "Antes" 30 % of 2691,83 = 807,549 → 807,55; base 3000 − 308,17 − 807,55
        // = 1884,28 × 15 % = 282,642 → 282,64 − 197,05 = 85,59; net 3000 − 308,17 − 85,59 − 807,55
        // = 1798,69
        QTest::newRow("pensão antes") << TipoCadastro::Autonomo << m("3000") << 0
                                      << QList<Pensao>{{m("30"), ModoPensao::Antes}} << m("308,17")
                                      << m("85,59") << m("807,55") << m("1798,69");
        // INSS 308,17; IR on 2691,83 = 215,06 (first row); pension "Depois" 30 % of 2691,83 − 215,06
        // = 2476,77 → 743,031 → 743,03; net 3000 − 308,17 − 215,06 − 743,03 = 1733,74
        QTest::newRow("pensão depois") << TipoCadastro::Autonomo << m("3000") << 0
                                       << QList<Pensao>{{m("30"), ModoPensao::Depois}} << m("308,17")
                                       << m("215,06") << m("743,03") << m("1733,74");
        // exempt scholarship: no INSS, no IR
        QTest::newRow("bolsista isento") << TipoCadastro::BolsistaIsentoIr << m("3000") << 0 << nenhuma
                                         << Money() << Money() << Money() << m("3000");
        // servant without INSS: base 3000 × 27,5 % = 825,00 − 525,19 = 299,81; net 2700,19
        QTest::newRow("servidor sem INSS") << TipoCadastro::ServidorSemInssComIr << m("3000") << 0 << nenhuma
                                           << Money() << m("299,81") << Money() << m("2700,19");
        // INSS yes, IR no: 308,17; net 2691,83
        QTest::newRow("residente médico") << TipoCadastro::ResidenteMedico << m("3000") << 0 << nenhuma
                                          << m("308,17") << Money() << Money() << m("2691,83");
    }
    void item()
    {
        QFETCH(QString, tipo);
        QFETCH(Money, bruto);
        QFETCH(int, dependentes);
        QFETCH(QList<Pensao>, pensoes);
        EntradaItem entrada;
        entrada.bruto = bruto;
        entrada.regra = regra(tipo);
        entrada.dependentes = dependentes;
        entrada.pensoes = pensoes;
        const ResultadoItem r = calculaItem(entrada, inss2006(), ir2007());
        QTEST(r.inss.valor, "inss");
        QTEST(r.ir, "ir");
        QTEST(r.totalPensoes, "pensao");
        QTEST(r.liquido, "liquido");
    }

    void encargoDaOrganizacao()
    {
        EntradaItem entrada;
        entrada.bruto = m("1234,56");
        entrada.regra = regra(TipoCadastro::Autonomo);
        // 1234,56 × 20 % = 246,912 → 246,91
        QCOMPARE(calculaItem(entrada, inss2006(), ir2007()).encargoPatronal, m("246,91"));
    }

    void outrosDescontosEntramNoLiquido()
    {
        EntradaItem entrada;
        entrada.bruto = m("1000");
        entrada.regra = regra(TipoCadastro::ServidorSemInssSemIr);
        entrada.descPrevidencia = m("50");
        entrada.descSindical = m("10");
        entrada.outrosDescontos = m("5,50");
        entrada.descFaltas = m("20");
        // 1000 − 50 − 10 − 5,50 − 20 = 914,50
        QCOMPARE(calculaItem(entrada, inss2006(), ir2007()).liquido, m("914,50"));
    }

    void parametrosDoIr_data()
    {
        QTest::addColumn<Money>("bruto");
        QTest::addColumn<Money>("simplificado");
        QTest::addColumn<Money>("ir");
        // legal deductions 0 < simplified 200,00: base 1800,00 × 15 % = 270,00 − 197,05 = 72,95
        QTest::newRow("desconto simplificado") << m("2000") << m("200") << m("72,95");
        // IR on 2000,00 = 102,95; gross ≤ 5000,00: reduction up to 312,89 → 0
        QTest::newRow("redução até o limite de isenção") << m("2000") << Money() << Money();
        // IR on 6000,00 = 1650,00 − 525,19 = 1124,81; reduction 978,62 − 6000 × 13,3145 % (798,87)
        // = 179,75; IR 945,06
        QTest::newRow("redução parcial") << m("6000") << Money() << m("945,06");
        // above 7350,00: no reduction; 8000 × 27,5 % = 2200,00 − 525,19 = 1674,81
        QTest::newRow("sem redução") << m("8000") << Money() << m("1674,81");
    }
    void parametrosDoIr()
    {
        QFETCH(Money, bruto);
        QFETCH(Money, simplificado);
        TabelaIr tabela = ir2007();
        tabela.parametros.descontoSimplificado = simplificado;
        if (simplificado.isZero()) {
            tabela.parametros.limiteIsencao = m("5000");
            tabela.parametros.reducaoMaxima = m("312,89");
            tabela.parametros.limiteReducao = m("7350");
            tabela.parametros.reducaoConstante = m("978,62");
            tabela.parametros.reducaoPercentual = m("13,3145");
        }
        EntradaItem entrada;
        entrada.bruto = bruto;
        entrada.regra = regra(TipoCadastro::ServidorSemInssComIr);
        QTEST(calculaItem(entrada, inss2006(), tabela).ir, "ir");
    }

    void tipoDesconhecidoNaoTemRegra()
    {
        // compared exactly: mixed case is another type
        QVERIFY(!regraDoTipo(QStringLiteral("Autônomo")));
        QVERIFY(regraDoTipo(TipoCadastro::ServidorBolsistaComRetencaoIr)->ir);
        QVERIFY(!regraDoTipo(TipoCadastro::ServidorAjudaDeCusto)->ir);
    }
};

QTEST_APPLESS_MAIN(TestRegrasCalculo)
#include "tst_regrascalculo.moc"
