// The tax tables: the row valid on a date, the checks of a new or corrected row, the
// parameters the brackets cannot express, and the audit trail of every change.
#include "calculo/tabelasimposto.h"
#include "calculofixture.h"

using namespace kelm;
using namespace kelm::calculo;
using namespace kelm::test;

class TestTabelasImposto : public QObject, CalculoFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { abrir(); }
    void cleanup() { fechar(); }

    void linhaVigenteNaData_data()
    {
        QTest::addColumn<QDate>("data");
        QTest::addColumn<QDate>("inss");
        QTest::addColumn<Money>("teto");
        QTest::addColumn<QDate>("faixas");
        // the row dated on the day itself is in force that day
        QTest::newRow("no dia da vigência") << QDate(2006, 4, 1) << QDate(2006, 4, 1) << reais("2801,56")
                                            << QDate(2006, 2, 1);
        QTest::newRow("véspera") << QDate(2006, 3, 31) << QDate(2005, 5, 1) << reais("2668,15") << QDate(2006, 2, 1);
        QTest::newRow("depois da última") << QDate(2024, 3, 6) << QDate(2006, 4, 1) << reais("2801,56")
                                          << QDate(2007, 1, 1);
    }
    void linhaVigenteNaData()
    {
        QFETCH(QDate, data);
        const TabelasVigentes t = TabelasImposto(*m_dm).vigentes(data);
        QTEST(t.vigenciaInss, "inss");
        QTEST(t.inss.teto, "teto");
        QTEST(t.vigenciaFaixas, "faixas");
        QVERIFY(!t.vigenciaParametros);
    }

    void antesDaPrimeiraLinha()
    {
        // IR starts on 01/01/2002, INSS only on 01/05/2004
        try {
            TabelasImposto(*m_dm).vigentes(QDate(2003, 6, 1));
            QFAIL("a table before its first row");
        } catch (const TabelaImpostoErro &erro) {
            QVERIFY2(erro.message().startsWith(QStringLiteral("Não há tabela de INSS vigente em 01/06/2003")),
                     qPrintable(erro.message()));
        }
    }

    void linhasRecusadas_data()
    {
        QTest::addColumn<int>("tabela"); // which refused row is tried, as the switch below lists them
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("vigência repetida do INSS")
            << 0 << QStringLiteral("Já existe uma linha da tabela de INSS vigente a partir de 01/04/2006");
        QTest::newRow("vigência repetida das faixas")
            << 2 << QStringLiteral("Já existe um conjunto de faixas do IR vigente a partir de 01/01/2007");
        QTest::newRow("alíquota acima de 100") << 1 << QStringLiteral("As alíquotas devem estar entre 0 e 100.");
        QTest::newRow("faixas fora de ordem")
            << 3 << QStringLiteral("As faixas do IR devem estar em ordem crescente");
        QTest::newRow("parâmetro negativo") << 4 << QStringLiteral("Os parâmetros do IR não podem ser negativos.");
    }
    void linhasRecusadas()
    {
        QFETCH(int, tabela);
        TabelasImposto tabelas(*m_dm);
        const QStringList antes = auditRows(*m_dm);
        try {
            switch (tabela) {
            case 0:
                tabelas.gravarInss({QDate(2006, 4, 1), reais("3000"), reais("11"), reais("20"), reais("2")},
                                   std::nullopt);
                break;
            case 1:
                tabelas.gravarInss({QDate(2024, 1, 1), reais("7786,02"), reais("101"), reais("20"), reais("2")},
                                   std::nullopt);
                break;
            case 2:
                tabelas.gravarFaixasIr({QDate(2007, 1, 1), {{reais("1000"), reais("15"), reais("100")}}},
                                       std::nullopt);
                break;
            case 3:
                tabelas.gravarFaixasIr({QDate(2024, 2, 1),
                                        {{reais("2826,66"), reais("15"), reais("381,44")},
                                         {reais("2259,21"), reais("7,5"), reais("169,44")}}},
                                       std::nullopt);
                break;
            default:
                tabelas.gravarParametros({QDate(2024, 2, 1), {-reais("1")}}, std::nullopt);
            }
            QFAIL("row stored");
        } catch (const TabelaImpostoErro &erro) {
            QFETCH(QString, mensagem);
            QVERIFY2(erro.message().startsWith(mensagem), qPrintable(erro.message()));
        }
        QCOMPARE(tabelas.linhasInss().size(), 3);
        QCOMPARE(tabelas.gruposFaixasIr().size(), 4);
        QCOMPARE(auditRows(*m_dm), antes);
    }

    void corrigirENovasLinhas()
    {
        TabelasImposto tabelas(*m_dm);
        // the 2006 ceiling corrected in place, then a row of its own for 2024
        tabelas.gravarInss({QDate(2006, 4, 1), reais("2801,82"), reais("11"), reais("20"), reais("2")},
                           QDate(2006, 4, 1));
        tabelas.gravarInss({QDate(2024, 1, 1), reais("7786,02"), reais("11"), reais("20"), reais("2")},
                           std::nullopt);
        tabelas.gravarFaixasIr({QDate(2024, 2, 1),
                                {{reais("2259,21"), reais("7,5"), reais("169,44")},
                                 {reais("2826,66"), reais("15"), reais("381,44")}}},
                               std::nullopt);
        tabelas.gravarParametros({QDate(2024, 2, 1), {reais("564,80")}}, std::nullopt);
        QCOMPARE(tabelas.vigentes(QDate(2023, 12, 31)).inss.teto, reais("2801,82"));
        const TabelasVigentes t = tabelas.vigentes(QDate(2024, 3, 6));
        QCOMPARE(t.inss.teto, reais("7786,02"));
        QCOMPARE(t.ir.faixas.size(), 2);
        QCOMPARE(t.ir.parametros.descontoSimplificado, reais("564,80"));
        QCOMPARE(*t.vigenciaParametros, QDate(2024, 2, 1));
        QVERIFY(auditRows(*m_dm).contains(QStringLiteral("ana | Tabela de INSS gravada; Vigência: 01/01/2024;")));

        tabelas.excluir(TabelasImposto::Tabela::Inss, QDate(2024, 1, 1));
        QCOMPARE(tabelas.vigentes(QDate(2024, 3, 6)).inss.teto, reais("2801,82"));
    }
};

QTEST_GUILESS_MAIN(TestTabelasImposto)
#include "tst_tabelasimposto.moc"
