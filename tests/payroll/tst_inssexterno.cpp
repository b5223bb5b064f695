#include "db/sqlquery.h"
#include "fixtures.h"
#include "payroll/tdminssexterno.h"
#include "scriptedinteraction.h"
#include "session/tdmprincipal.h"

#include <QTest>

using namespace kelm;
using namespace kelm::test;
using Messages = QList<ScriptedInteraction::Message>;

namespace
{

const QString cpfAna = QStringLiteral("11111111111");
const QString campoEmBranco = QStringLiteral("Campo em branco. O registro será cancelado.");

Money reais(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

} // namespace

class TestInssExterno : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void listedForTheirMonth_data();
    void listedForTheirMonth();
    void emptyFilterDate();
    void incompleteRowIsDiscarded_data();
    void incompleteRowIsDiscarded();
    void saveAsksFirst();
    void editAndDelete();
    void changeOfARowDeletedElsewhere();
    void closingWithAPendingRow_data();
    void closingWithAPendingRow();
    void cpfWithAQuoteIsJustAValue();

private:
    void insertRow(const QString &cpf, const QString &origem, const QString &data, qint64 valor);
    int rows() const
    {
        return SqlQuery(m_dm->connection(), QStringLiteral("SELECT count(*) FROM tbl_recebextinss"))
            .scalar()
            .toInt();
    }

    std::unique_ptr<TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;
    ScriptedInteraction m_ui;
};

void TestInssExterno::init()
{
    m_folder = std::make_unique<TempDataFolder>();
    m_dm = m_folder->createDatabase();
    m_ui.clear();
}

void TestInssExterno::cleanup()
{
    m_dm.reset();
    m_folder.reset();
    m_ui.verifyAllUsed();
}

void TestInssExterno::insertRow(const QString &cpf, const QString &origem, const QString &data, qint64 valor)
{
    SqlQuery(m_dm->connection(),
             QStringLiteral(
                 "INSERT INTO tbl_recebextinss (cpf_cadpessoal, origem_recebextinss, "
                 "valorreceb_recebeextinss, dt_recebextinss, descInssExt) VALUES (:c, :o, :v, :d, 1100)"))
        .bind({{QStringLiteral("c"), cpf},
               {QStringLiteral("o"), origem},
               {QStringLiteral("v"), valor},
               {QStringLiteral("d"), data}})
        .exec();
}

void TestInssExterno::listedForTheirMonth_data()
{
    QTest::addColumn<QDate>("filter");
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("any day of March")
        << QDate(2024, 3, 15) << QStringList{QStringLiteral("PRIMEIRO"), QStringLiteral("ULTIMO")};
    QTest::newRow("first of March") << QDate(2024, 3, 1)
                                    << QStringList{QStringLiteral("PRIMEIRO"), QStringLiteral("ULTIMO")};
    QTest::newRow("April") << QDate(2024, 4, 30) << QStringList{QStringLiteral("ABRIL")};
    QTest::newRow("March of another year") << QDate(2023, 3, 31) << QStringList{QStringLiteral("OUTRO ANO")};
    QTest::newRow("nothing in May") << QDate(2024, 5, 2) << QStringList{};
}

void TestInssExterno::listedForTheirMonth()
{
    QFETCH(QDate, filter);
    QFETCH(QStringList, listed);

    insertRow(cpfAna, QStringLiteral("ULTIMO"), QStringLiteral("2024-03-31 00:00:00"), 10000);
    insertRow(cpfAna, QStringLiteral("ABRIL"), QStringLiteral("2024-04-01 00:00:00"), 10000);
    insertRow(cpfAna, QStringLiteral("PRIMEIRO"), QStringLiteral("2024-03-01 00:00:00"), 10000);
    insertRow(cpfAna, QStringLiteral("OUTRO ANO"), QStringLiteral("2023-03-15 00:00:00"), 10000);
    insertRow(QStringLiteral("22222222222"), QStringLiteral("OUTRA PESSOA"),
              QStringLiteral("2024-03-10 00:00:00"), 10000);

    TdmInssExterno inss(*m_dm, m_ui, cpfAna);
    const auto linhas = inss.listar(filter);
    QVERIFY(linhas);
    QStringList origens;
    for (const RecebimentoExterno &linha : *linhas)
        origens.append(linha.origem);
    QCOMPARE(origens, listed);
    QVERIFY(m_ui.messages.isEmpty());
}

void TestInssExterno::emptyFilterDate()
{
    TdmInssExterno inss(*m_dm, m_ui, cpfAna);
    QVERIFY(!inss.listar(QDate()));
    QCOMPARE(m_ui.messages,
             (Messages{{QStringLiteral("error"),
                        QStringLiteral("Informe uma data válida antes de aplicar um filtro.")}}));
}

void TestInssExterno::incompleteRowIsDiscarded_data()
{
    QTest::addColumn<QString>("origem");
    QTest::addColumn<QDate>("data");
    QTest::addColumn<QString>("bruto");
    QTest::addColumn<bool>("withInss");
    QTest::addColumn<bool>("stored");

    const QDate dia(2024, 3, 31);
    QTest::newRow("complete") << "EMPRESA X" << dia << "1.000,00" << true << true;
    QTest::newRow("empty INSS is accepted") << "EMPRESA X" << dia << "1.000,00" << false << true;
    QTest::newRow("no description") << "" << dia << "1.000,00" << true << false;
    QTest::newRow("blank description") << "   " << dia << "1.000,00" << true << false;
    QTest::newRow("gross 0,00") << "EMPRESA X" << dia << "0,00" << true << false;
    QTest::newRow("no date") << "EMPRESA X" << QDate() << "1.000,00" << true << false;
}

void TestInssExterno::incompleteRowIsDiscarded()
{
    QFETCH(QString, origem);
    QFETCH(QDate, data);
    QFETCH(QString, bruto);
    QFETCH(bool, withInss);
    QFETCH(bool, stored);

    TdmInssExterno inss(*m_dm, m_ui, cpfAna);
    RecebimentoExterno linha{std::nullopt, origem, data, *Money::parse(bruto),
                             withInss ? std::optional<Money>(reais("110")) : std::nullopt};
    m_ui.confirmAnswers.enqueue(true);
    const GravacaoInssExterno result = inss.salvar(linha);

    QCOMPARE(result, stored ? GravacaoInssExterno::Gravada : GravacaoInssExterno::Descartada);
    QCOMPARE(rows(), stored ? 1 : 0);
    Messages expected{{QStringLiteral("confirm"), QStringLiteral("Deseja salvar?")}};
    if (!stored)
        expected.append({QStringLiteral("warning"), campoEmBranco});
    QCOMPARE(m_ui.messages, expected);
    if (stored) {
        const auto linhas = inss.listar(data);
        QCOMPARE(linhas->size(), 1);
        QCOMPARE(linhas->first(), linha);
    }
}

void TestInssExterno::saveAsksFirst()
{
    TdmInssExterno inss(*m_dm, m_ui, cpfAna);
    RecebimentoExterno linha{std::nullopt, QStringLiteral("EMPRESA X"), QDate(2024, 3, 5), reais("10"),
                             std::nullopt};
    m_ui.confirmAnswers.enqueue(false);
    QCOMPARE(inss.salvar(linha), GravacaoInssExterno::Continua);
    QCOMPARE(rows(), 0);
    QVERIFY(!linha.id);
}

void TestInssExterno::editAndDelete()
{
    insertRow(cpfAna, QStringLiteral("EMPRESA X"), QStringLiteral("2024-03-10 00:00:00"), 10000);
    insertRow(cpfAna, QStringLiteral("EMPRESA Y"), QStringLiteral("2024-03-20 00:00:00"), 20000);
    TdmInssExterno inss(*m_dm, m_ui, cpfAna);
    RecebimentoExterno linha = inss.listar(QDate(2024, 3, 1))->first();
    linha.valorBruto = reais("55,55");
    linha.data = QDate(2024, 4, 2);
    m_ui.confirmAnswers.enqueue(true);
    QCOMPARE(inss.salvar(linha), GravacaoInssExterno::Gravada);
    QCOMPARE(rows(), 2);
    QCOMPARE(inss.listar(QDate(2024, 4, 1))->first(), linha);
    QCOMPARE(inss.listar(QDate(2024, 3, 1))->size(), 1);

    m_ui.confirmAnswers.enqueue(false);
    QVERIFY(!inss.excluir(linha));
    m_ui.confirmAnswers.enqueue(true);
    QVERIFY(inss.excluir(linha));
    QCOMPARE(rows(), 1);
    QCOMPARE(m_ui.messages.last(),
             (ScriptedInteraction::Message{QStringLiteral("confirm"), QStringLiteral("Deseja excluir?")}));
}

void TestInssExterno::changeOfARowDeletedElsewhere()
{
    insertRow(cpfAna, QStringLiteral("EMPRESA X"), QStringLiteral("2024-03-10 00:00:00"), 10000);
    TdmInssExterno inss(*m_dm, m_ui, cpfAna);
    RecebimentoExterno linha = inss.listar(QDate(2024, 3, 1))->first();
    // Another workstation deletes the row while this one edits it.
    SqlQuery(m_dm->connection(), QStringLiteral("DELETE FROM tbl_recebextinss")).exec();
    const int eventos =
        SqlQuery(m_dm->connection(), QStringLiteral("SELECT count(*) FROM tbl_audit")).scalar().toInt();
    linha.valorBruto = reais("55,55");
    m_ui.confirmAnswers.enqueue(true);
    QCOMPARE(inss.salvar(linha), GravacaoInssExterno::Descartada);
    QCOMPARE(rows(), 0);
    QCOMPARE(
        m_ui.messages.last(),
        (ScriptedInteraction::Message{
            QStringLiteral("error"), QStringLiteral("Este registro foi excluído por outro usuário depois que "
                                                    "você começou a editá-lo. Os dados atuais foram "
                                                    "carregados novamente.")}));
    QCOMPARE(SqlQuery(m_dm->connection(), QStringLiteral("SELECT count(*) FROM tbl_audit")).scalar().toInt(),
             eventos);
}

void TestInssExterno::closingWithAPendingRow_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("bruto");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("yes stores") << true << "10,00" << 1 << QStringList{};
    QTest::newRow("yes still checks") << true << "0" << 0 << QStringList{campoEmBranco};
    QTest::newRow("no discards") << false << "10,00" << 0 << QStringList{};
}

void TestInssExterno::closingWithAPendingRow()
{
    QFETCH(bool, answer);
    QFETCH(QString, bruto);
    QFETCH(int, stored);
    QFETCH(QStringList, warnings);

    TdmInssExterno inss(*m_dm, m_ui, cpfAna);
    RecebimentoExterno linha{std::nullopt, QStringLiteral("EMPRESA X"), QDate(2024, 3, 5),
                             *Money::parse(bruto), std::nullopt};
    m_ui.confirmAnswers.enqueue(answer);
    inss.salvarAoFechar(linha);
    QCOMPARE(rows(), stored);
    Messages expected{{QStringLiteral("confirm"), QStringLiteral("Deseja salvar o registro?")}};
    for (const QString &warning : warnings)
        expected.append({QStringLiteral("warning"), warning});
    QCOMPARE(m_ui.messages, expected);
}

void TestInssExterno::cpfWithAQuoteIsJustAValue()
{
    insertRow(cpfAna, QStringLiteral("DE OUTRA PESSOA"), QStringLiteral("2024-03-10 00:00:00"), 10000);
    const QString estranho = QStringLiteral("1' OR '1'='1");
    insertRow(estranho, QStringLiteral("DO CPF ESTRANHO"), QStringLiteral("2024-03-11 00:00:00"), 10000);

    TdmInssExterno inss(*m_dm, m_ui, estranho);
    const auto linhas = inss.listar(QDate(2024, 3, 1));
    QVERIFY(linhas);
    QCOMPARE(linhas->size(), 1);
    QCOMPARE(linhas->first().origem, QStringLiteral("DO CPF ESTRANHO"));

    RecebimentoExterno nova{std::nullopt, QStringLiteral("NOVA"), QDate(2024, 3, 12), reais("1"),
                            std::nullopt};
    m_ui.confirmAnswers.enqueue(true);
    QCOMPARE(inss.salvar(nova), GravacaoInssExterno::Gravada);
    QCOMPARE(SqlQuery(m_dm->connection(), QStringLiteral("SELECT cpf_cadpessoal FROM tbl_recebextinss "
                                                         "WHERE origem_recebextinss = 'NOVA'"))
                 .scalar()
                 .toString(),
             estranho);
    QCOMPARE(inss.listar(QDate(2024, 3, 1))->size(), 2);
}

QTEST_GUILESS_MAIN(TestInssExterno)
#include "tst_inssexterno.moc"
