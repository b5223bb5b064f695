// Worked examples of the withholding rules, on the first rows the upgrade ships (INSS from
// 2006-04-01: ceiling 2801,56, 11 %, charge 20 %; IR from 2007-01-01: 132,05 per dependant,
// brackets 1313,70 15 % −197,05 and 2625,13 27,5 % −525,19) and on the tables in force in 2025
// and 2026 (below). Every expected amount is worked by hand in the row's comment: products
// rounded to cents, half away from zero.
#include "calculo/regrascalculo.h"
#include "common/registertypes.h"

#include <QTest>

using namespace kelm;
using namespace kelm::calculo;

Q_DECLARE_METATYPE(kelm::calculo::MesIr)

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

// Portaria Interministerial MPS/MF nº 6/2025 and nº 13/2026.
TabelaInss inss2025()
{
    return {m("8157,41"), m("11"), m("20")};
}

TabelaInss inss2026()
{
    return {m("8475,55"), m("11"), m("20")};
}

// Brackets of Lei 15.191/2025 (from May 2025), 189,59 per dependant, simplified discount 607,20.
TabelaIr ir2025()
{
    TabelaIr tabela;
    tabela.deducaoDependente = m("189,59");
    tabela.faixas = {{m("2428,81"), m("7,5"), m("182,16")},
                     {m("2826,66"), m("15"), m("394,16")},
                     {m("3751,06"), m("22,5"), m("675,49")},
                     {m("4664,69"), m("27,5"), m("908,73")}};
    tabela.parametros.descontoSimplificado = m("607,20");
    return tabela;
}

// The same with the reduction of Lei 15.270/2025.
TabelaIr ir2026()
{
    TabelaIr tabela = ir2025();
    tabela.parametros.limiteIsencao = m("5000");
    tabela.parametros.reducaoMaxima = m("312,89");
    tabela.parametros.limiteReducao = m("7350");
    tabela.parametros.reducaoConstante = m("978,62");
    tabela.parametros.reducaoPercentual = m("13,3145");
    return tabela;
}

TabelaInss tabelaInss(int ano)
{
    return ano == 2007 ? inss2006() : ano == 2025 ? inss2025() : inss2026();
}

TabelaIr tabelaIr(int ano)
{
    return ano == 2007 ? ir2007() : ano == 2025 ? ir2025() : ir2026();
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
        QTest::addColumn<Money>("jaContado");
        QTest::addColumn<Money>("esperado");
        // 1000,00 × 11 % = 110,00
        QTest::newRow("abaixo do teto") << m("1000") << Money() << m("110");
        // 1234,56 × 11 % = 135,8016 → 135,80
        QTest::newRow("centavos arredondados") << m("1234,56") << Money() << m("135,80");
        // 1000,05 × 11 % = 110,0055 → 110,01 (half away from zero)
        QTest::newRow("meio centavo para cima") << m("1000,05") << Money() << m("110,01");
        // base capped at 2801,56: × 11 % = 308,1716 → 308,17
        QTest::newRow("acima do teto") << m("3000") << Money() << m("308,17");
        // 2801,56 × 11 % = 308,17
        QTest::newRow("exatamente no teto") << m("2801,56") << Money() << m("308,17");
        // gross 1818,18 counted elsewhere: 2801,56 − 1818,18 = 983,38 left × 11 % = 108,1718 → 108,17
        QTest::newRow("outros pagamentos no mês") << m("2000") << m("1818,18") << m("108,17");
        // external receipts of 2801,56 already: nothing left
        QTest::newRow("externos já no teto") << m("1500") << m("2801,56") << Money();
        // more than the ceiling counted elsewhere: never negative
        QTest::newRow("externos acima do teto") << m("1500") << m("4000") << Money();
    }
    void inss()
    {
        QFETCH(Money, bruto);
        QFETCH(Money, jaContado);
        QFETCH(Money, esperado);
        QCOMPARE(calculaInss(bruto, inss2006(), jaContado).valor, esperado);
    }

    // The ceiling limits the base, not the amount: another source at another rate changes nothing.
    void inssOutraFonte()
    {
        // employed elsewhere at 5000,00 (INSS 509,60 as an employee); 6000,00 here in 2025:
        // 8157,41 − 5000,00 = 3157,41 left × 11 % = 347,3151 → 347,32 (the amounts' way gave
        // 897,32 − 509,60 = 387,72)
        const ResultadoInss r = calculaInss(m("6000"), inss2025(), m("5000"));
        QCOMPARE(r.baseRestante, m("3157,41"));
        QCOMPARE(r.valor, m("347,32"));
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
        QTest::addColumn<int>("ano"); // 2007: the first tables; 2025, 2026: the tables in force
        QTest::addColumn<Money>("faltas");
        const QList<Pensao> nenhuma;
        const QString ci = TipoCadastro::Autonomo;

        // INSS 308,17 (ceiling); base 3000 − 308,17 = 2691,83 × 27,5 % = 740,25325 → 740,25 − 525,19
        // = 215,06; net 3000 − 308,17 − 215,06 = 2476,77
        QTest::newRow("autônomo acima do teto")
            << TipoCadastro::Autonomo << m("3000") << 0 << nenhuma << m("308,17") << m("215,06") << Money()
            << m("2476,77") << 2007 << Money();
        // INSS 308,17; dependants 2 × 132,05 = 264,10; base 3000 − 308,17 − 264,10 = 2427,73
        // × 15 % = 364,1595 → 364,16 − 197,05 = 167,11; net 3000 − 308,17 − 167,11 = 2524,72
        QTest::newRow("dois dependentes")
            << TipoCadastro::Autonomo << m("3000") << 2 << nenhuma << m("308,17") << m("167,11") << Money()
            << m("2524,72") << 2007 << Money();
        // INSS 1000 × 11 % = 110,00; base 890,00 below the first bracket; net 890,00
        QTest::newRow("autônomo abaixo da faixa")
            << TipoCadastro::Autonomo << m("1000") << 0 << nenhuma << m("110") << Money() << Money()
            << m("890") << 2007 << Money();
        // INSS 308,17; pension "Antes" 30 % of 2691,83 = 807,549 → 807,55; base 3000 − 308,17 − 807,55
        // = 1884,28 × 15 % = 282,642 → 282,64 − 197,05 = 85,59; net 3000 − 308,17 − 85,59 − 807,55
        // = 1798,69
        QTest::newRow("pensão antes")
            << TipoCadastro::Autonomo << m("3000") << 0 << QList<Pensao>{{m("30"), ModoPensao::Antes}}
            << m("308,17") << m("85,59") << m("807,55") << m("1798,69") << 2007 << Money();
        // INSS 308,17; L = 3000 − 308,17 = 2691,83; the pension x is deducted from the IR base:
        // base b = L − x, x = 30 % × (L − IR(b)). In the 15 % bracket: L − b = 0,3 × (L − 0,15 b
        // + 197,05) → b = (0,7 L − 59,115) / 0,955 = 1911,17; IR 1911,17 × 15 % = 286,6755 →
        // 286,68 − 197,05 = 89,63; x = 30 % × (2691,83 − 89,63) = 780,66; b = 2691,83 − 780,66
        // = 1911,17 again; net 3000 − 308,17 − 89,63 − 780,66 = 1821,54
        QTest::newRow("pensão depois")
            << TipoCadastro::Autonomo << m("3000") << 0 << QList<Pensao>{{m("30"), ModoPensao::Depois}}
            << m("308,17") << m("89,63") << m("780,66") << m("1821,54") << 2007 << Money();
        // exempt scholarship: no INSS, no IR
        QTest::newRow("bolsista isento") << TipoCadastro::BolsistaIsentoIr << m("3000") << 0 << nenhuma
                                         << Money() << Money() << Money() << m("3000") << 2007 << Money();
        // servant without INSS: base 3000 × 27,5 % = 825,00 − 525,19 = 299,81; net 2700,19
        QTest::newRow("servidor sem INSS")
            << TipoCadastro::ServidorSemInssComIr << m("3000") << 0 << nenhuma << Money() << m("299,81")
            << Money() << m("2700,19") << 2007 << Money();
        // INSS yes, IR no: 308,17; net 2691,83
        QTest::newRow("residente médico")
            << TipoCadastro::ResidenteMedico << m("3000") << 0 << nenhuma << m("308,17") << Money() << Money()
            << m("2691,83") << 2007 << Money();
        // June 2025: INSS 6000 × 11 % = 660,00; deductions 660,00 > simplified 607,20; base 5340,00
        // × 27,5 % = 1468,50 − 908,73 = 559,77; net 6000 − 660 − 559,77 = 4780,23
        QTest::newRow("2025 contribuinte individual")
            << ci << m("6000") << 0 << nenhuma << m("660") << m("559,77") << Money() << m("4780,23") << 2025
            << Money();
        // 2026: the same 559,77 less the reduction 978,62 − 6000 × 13,3145 % (798,87) = 179,75 →
        // 380,02; net 6000 − 660 − 380,02 = 4959,98
        QTest::newRow("2026 redução parcial") << ci << m("6000") << 0 << nenhuma << m("660") << m("380,02")
                                              << Money() << m("4959,98") << 2026 << Money();
        // 2026, 5000,00 without INSS: 5000 − 607,20 = 4392,80 × 22,5 % = 988,38 − 675,49 = 312,89;
        // gross ≤ 5000,00: reduced by up to 312,89 → 0
        QTest::newRow("2026 até 5000,00") << TipoCadastro::ServidorSemInssComIr << m("5000") << 0 << nenhuma
                                          << Money() << Money() << Money() << m("5000") << 2026 << Money();
        // 2025, pension "Depois" 30 %: L = 6000 − 660 = 5340; base b = L − x, x = 0,3 × (L − IR);
        // in the 22,5 % bracket L − b = 0,3 × (L − 0,225 b + 675,49) → b = (0,7 × 5340 − 202,647)
        // / 0,9325 = 3791,26; IR 3791,26 × 22,5 % = 853,0335 → 853,03 − 675,49 = 177,54; x = 0,3 ×
        // (5340 − 177,54) = 1548,738 → 1548,74; b = 5340 − 1548,74 = 3791,26 again; net 6000 − 660
        // − 177,54 − 1548,74 = 3613,72
        QTest::newRow("2025 pensão depois")
            << ci << m("6000") << 0 << QList<Pensao>{{m("30"), ModoPensao::Depois}} << m("660") << m("177,54")
            << m("1548,74") << m("3613,72") << 2025 << Money();
        // 2025, absences 1000,00 are remuneration not paid: taxable 5000; INSS 550,00 < simplified
        // 607,20; base 5000 − 607,20 = 4392,80 × 22,5 % = 988,38 − 675,49 = 312,89; net 6000 − 550 −
        // 312,89 − 1000 = 4137,11
        QTest::newRow("2025 faltas") << ci << m("6000") << 0 << nenhuma << m("550") << m("312,89") << Money()
                                     << m("4137,11") << 2025 << m("1000");
    }

    void item()
    {
        QFETCH(QString, tipo);
        QFETCH(Money, bruto);
        QFETCH(int, dependentes);
        QFETCH(QList<Pensao>, pensoes);
        QFETCH(int, ano);
        QFETCH(Money, faltas);
        EntradaItem entrada;
        entrada.bruto = bruto;
        entrada.regra = regra(tipo);
        entrada.dependentes = dependentes;
        entrada.pensoes = pensoes;
        entrada.descFaltas = faltas;
        const ResultadoItem r = calculaItem(entrada, tabelaInss(ano), tabelaIr(ano));
        QTEST(r.inss.valor, "inss");
        QTEST(r.ir, "ir");
        QTEST(r.totalPensoes, "pensao");
        QTEST(r.liquido, "liquido");
    }

    // The IR of the month's sum at the paying source, less what the month's other sheets withheld.
    void somaDoMes_data()
    {
        QTest::addColumn<int>("ano");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<Money>("bruto");
        QTest::addColumn<Money>("baseInssUsada");
        QTest::addColumn<MesIr>("mes");
        QTest::addColumn<bool>("dispensa");
        QTest::addColumn<Money>("inss");
        QTest::addColumn<Money>("ir");
        QTest::addColumn<Money>("diferenca");
        const QString ci = TipoCadastro::Autonomo;
        const QString servidor = TipoCadastro::ServidorSemInssComIr;
        // June 2025, first sheet 4000,00: INSS 440,00 < 607,20 → base 3392,80 × 15 % = 508,92 −
        // 394,16 = 114,76. Second sheet 5000,00: INSS 11 % × min(5000, 8157,41 − 4000) = 457,3151
        // → 457,32; month: gross 9000, deductions 440 + 457,32 = 897,32; base 8102,68 × 27,5 %
        // = 2228,237 → 2228,24 − 908,73 = 1319,51; less 114,76 withheld = 1204,75
        QTest::newRow("2025 duas folhas no mês")
            << 2025 << ci << m("5000") << m("4000") << MesIr{m("4000"), m("440"), m("114,76")} << false
            << m("457,32") << m("1204,75") << m("1204,75");
        // 2026: the first sheet's 114,76 is reduced to 0 (gross 4000 ≤ 5000). Second: INSS 11 % ×
        // min(5000, 8475,55 − 4000) = 492,3105 → 492,31; base 9000 − 932,31 = 8067,69 × 27,5 % =
        // 2218,61475 → 2218,61 − 908,73 = 1309,88; month gross 9000 > 7350: no reduction
        QTest::newRow("2026 duas folhas no mês")
            << 2026 << ci << m("5000") << m("4000") << MesIr{m("4000"), m("440"), Money()} << false
            << m("492,31") << m("1309,88") << m("1309,88");
        // 2025, 3100,00 without INSS: 3100 − 607,20 = 2492,80 × 7,5 % = 186,96 − 182,16 = 4,80
        QTest::newRow("2025 até 10,00 retido") << 2025 << servidor << m("3100") << Money() << MesIr{} << false
                                               << Money() << m("4,80") << m("4,80");
        // the same with the sector's setting: 4,80 ≤ 10,00 is not withheld
        QTest::newRow("2025 até 10,00 dispensado")
            << 2025 << servidor << m("3100") << Money() << MesIr{} << true << Money() << Money() << m("4,80");
        // the dispensed 4,80 is carried into the month's sum: 6200 − 607,20 = 5592,80 × 27,5 % =
        // 1538,02 − 908,73 = 629,29, nothing withheld before
        QTest::newRow("2025 dispensado levado à soma")
            << 2025 << servidor << m("3100") << Money() << MesIr{m("3100"), Money(), Money()} << true
            << Money() << m("629,29") << m("629,29");
        // the month's other sheet withheld 50,00 and the sum owes less (1000,00 is below the first
        // bracket after 607,20): difference 0 − 50 = −50,00, nothing withheld here
        QTest::newRow("diferença negativa")
            << 2025 << servidor << m("500") << Money() << MesIr{m("500"), Money(), m("50")} << false
            << Money() << Money() << -m("50");
    }
    void somaDoMes()
    {
        QFETCH(int, ano);
        QFETCH(QString, tipo);
        QFETCH(Money, bruto);
        EntradaItem entrada;
        entrada.bruto = bruto;
        QFETCH(Money, baseInssUsada);
        QFETCH(MesIr, mes);
        QFETCH(bool, dispensa);
        entrada.regra = regra(tipo);
        entrada.baseInssJaUsadaNoMes = baseInssUsada;
        entrada.mesIr = mes;
        entrada.dispensaIrAte10 = dispensa;
        const ResultadoItem r = calculaItem(entrada, tabelaInss(ano), tabelaIr(ano));
        QTEST(r.inss.valor, "inss");
        QTEST(r.ir, "ir");
        QTEST(r.irDiferenca, "diferenca");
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
