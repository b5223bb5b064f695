#include "common/registertypes.h"
#include "payroll/tdmitemfolharegras.h"

#include <QTest>

using namespace kelm;

namespace
{

Money reais(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

} // namespace

// The item dialog's checks and amounts, without a database.
class TestItemFolhaRegras : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dialogChecks_data();
    void dialogChecks();
    void functionTotalRoundsTiesToEven_data();
    void functionTotalRoundsTiesToEven();
    void typedAmounts_data();
    void typedAmounts();
    void pageTexts();
};

void TestItemFolhaRegras::dialogChecks_data()
{
    QTest::addColumn<QString>("personType");
    QTest::addColumn<QString>("inss");
    QTest::addColumn<bool>("adding");
    QTest::addColumn<QString>("chosenType");
    QTest::addColumn<bool>("byFunction");
    QTest::addColumn<QString>("amount"); // value, or quantity with a unit value of 12,50
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");

    using namespace TipoCadastro;
    const QString semInss = QStringLiteral("00000000000");
    const QString comInss = QStringLiteral("12056789015");
    const QString pis = QStringLiteral("PIS/PASEP INVÁLIDO NO CADASTRO DE: ANA LIMA");
    const QString valor = QStringLiteral("VALOR DE PAGAMENTO INVÁLIDO!");
    QTest::newRow("no type") << BolsistaIsentoIr << comInss << true << QString() << false << "10,00"
                             << CampoItem::TipoCadastro << QStringLiteral("PREENCHA O TIPO DE CADASTRO!");
    QTest::newRow("no type comes before the value")
        << BolsistaIsentoIr << comInss << true << QString() << false << "0" << CampoItem::TipoCadastro
        << QStringLiteral("PREENCHA O TIPO DE CADASTRO!");
    QTest::newRow("autonomo chosen without INSS number")
        << BolsistaIsentoIr << semInss << true << Autonomo << false << "10,00" << CampoItem::TipoCadastro
        << pis;
    QTest::newRow("servant chosen without INSS number")
        << Estagiario << semInss << true << ServidorSemInssSemIr << false << "10,00"
        << CampoItem::TipoCadastro << pis;
    QTest::newRow("resident chosen without INSS number")
        << Estagiario << semInss << true << ResidenteMedico << false << "10,00" << CampoItem::TipoCadastro
        << pis;
    QTest::newRow("own type needs no check") << BolsistaIsentoIr << semInss << true << BolsistaIsentoIr
                                             << false << "10,00" << QString() << QString();
    QTest::newRow("person already autonomo")
        << Autonomo << semInss << true << Autonomo << false << "10,00" << QString() << QString();
    QTest::newRow("type without INSS rule")
        << BolsistaIsentoIr << semInss << true << Estagiario << false << "10,00" << QString() << QString();
    QTest::newRow("mixed case is another type")
        << BolsistaIsentoIr << semInss << true << QStringLiteral("Autônomo") << false << "10,00" << QString()
        << QString();
    QTest::newRow("editing skips the INSS check")
        << BolsistaIsentoIr << semInss << false << Autonomo << false << "10,00" << QString() << QString();
    QTest::newRow("with INSS number")
        << BolsistaIsentoIr << comInss << true << Autonomo << false << "10,00" << QString() << QString();
    QTest::newRow("value zero") << Autonomo << comInss << true << Autonomo << false << "0"
                                << CampoItem::ValorPagamento << valor;
    QTest::newRow("quantity zero") << Autonomo << comInss << true << Autonomo << true << "0"
                                   << CampoItem::QtdFuncao << valor;
    QTest::newRow("negative quantity")
        << Autonomo << comInss << true << Autonomo << true << "-1" << CampoItem::QtdFuncao << valor;
    QTest::newRow("total out of range") << Autonomo << comInss << true << Autonomo << true
                                        << "900.000.000.000.000" << CampoItem::QtdFuncao << valor;
    QTest::newRow("quantity three") << Autonomo << comInss << true << Autonomo << true << "3" << QString()
                                    << QString();
}

void TestItemFolhaRegras::dialogChecks()
{
    QFETCH(QString, personType);
    QFETCH(QString, inss);
    QFETCH(bool, adding);
    QFETCH(QString, chosenType);
    QFETCH(bool, byFunction);
    QFETCH(QString, amount);
    QFETCH(QString, field);
    QFETCH(QString, message);

    PessoaItem pessoa;
    pessoa.nome = QStringLiteral("ANA LIMA");
    pessoa.tipoCadastro = personType;
    pessoa.numDocInss = inss;
    EntradaItem entrada;
    entrada.tipoCadastro = chosenType;
    entrada.metodo = byFunction ? MetodoPagamento::PorFuncao : MetodoPagamento::PorValor;
    if (byFunction) {
        entrada.funcao = QStringLiteral("MONITORIA");
        entrada.quantidade = *Money::parse(amount);
        entrada.valorUnidade = reais("12,50");
        entrada.total = totalFuncao(entrada.quantidade, entrada.valorUnidade);
    } else {
        entrada.valor = *Money::parse(amount);
    }

    const std::optional<FieldError> refused = verificarItem(entrada, pessoa, adding);
    if (message.isEmpty())
        QCOMPARE(refused, std::nullopt);
    else
        QCOMPARE(refused, (FieldError{field, message}));
}

void TestItemFolhaRegras::functionTotalRoundsTiesToEven_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("total");

    QTest::newRow("12,50 x 3") << "3"
                               << "12,50"
                               << "37,5";
    QTest::newRow("tie rounds down to even") << "0,5"
                                             << "0,0005"
                                             << "0,0002";
    QTest::newRow("tie rounds up to even") << "0,5"
                                           << "0,0003"
                                           << "0,0002";
    QTest::newRow("tie at zero stays zero") << "0,5"
                                            << "0,0001"
                                            << "0";
    QTest::newRow("above half rounds up") << "0,5001"
                                          << "0,0001"
                                          << "0,0001";
    QTest::newRow("fractional quantity") << "1,5"
                                         << "33,3333"
                                         << "50";
}

void TestItemFolhaRegras::functionTotalRoundsTiesToEven()
{
    QFETCH(QString, quantity);
    QFETCH(QString, unit);
    QFETCH(QString, total);
    QCOMPARE(totalFuncao(*Money::parse(quantity), *Money::parse(unit)), Money::parse(total));
}

void TestItemFolhaRegras::typedAmounts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("amount");

    QTest::newRow("empty is zero") << "" << true << "0";
    QTest::newRow("grouped") << "1.234,56" << true << "1234,56";
    QTest::newRow("comma without decimals") << "12," << true << "12";
    QTest::newRow("five decimals tie down") << "0,00005" << true << "0";
    QTest::newRow("five decimals tie up") << "0,00015" << true << "0,0002";
    QTest::newRow("tie to even") << "0,00025" << true << "0,0002";
    QTest::newRow("beyond the tie") << "0,000251" << true << "0,0003";
    QTest::newRow("below half") << "1,23454999" << true << "1,2345";
    QTest::newRow("negative tie") << "-0,00015" << true << "-0,0002";
    QTest::newRow("dot is not a decimal point") << "1234.56" << false << "";
    QTest::newRow("letters") << "12a" << false << "";
    QTest::newRow("letters among the decimals") << "1,23456x" << false << "";
}

void TestItemFolhaRegras::typedAmounts()
{
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    QFETCH(QString, amount);
    const std::optional<Money> read = lerValorDigitado(typed);
    QCOMPARE(read.has_value(), valid);
    if (valid) {
        QCOMPARE(*read, *Money::parse(amount));
        QCOMPARE(lerValorDigitado(textoValorEdicao(*read)), read);
    }
}

void TestItemFolhaRegras::pageTexts()
{
    QCOMPARE(textoTotalRegistros(3), QStringLiteral("TOTAL:  3  registro(s)."));
    QCOMPARE(eventoModoEdicao(12), QStringLiteral("Edição de folha de pagamento; Código da Folha: 12;"));
    QCOMPARE(perguntaRedefinirAuxilio(Money()),
             QStringLiteral("Redefinir o auxílio alimentação para R$ 0,00 ?"));
    QCOMPARE(perguntaRedefinirAuxilio(reais("1234,5")),
             QStringLiteral("Redefinir o auxílio alimentação para R$ 1234,50 ?"));
    QCOMPARE(tiposCadastroItem().size(), 23);
    QCOMPARE(tiposCadastroItem().first(), TipoCadastro::ServidorSemInssComIr);
    QCOMPARE(tiposCadastroItem().last(), TipoCadastro::ResidenteComLiminar);
}

QTEST_GUILESS_MAIN(TestItemFolhaRegras)
#include "tst_itemfolharegras.moc"
