#include "db/sqlquery.h"
#include "fixtures.h"
#include "hr/hrdirectory.h"

#include <QTest>

using namespace kelm;

class TestLocalHrDirectory : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;

    void insert(const QStringList &values)
    {
        SqlQuery(
            m_dm->connection(),
            QStringLiteral("INSERT INTO vw_servidor_jxn (num_cpf_pessoa, num_matr_servidor, cod_bco, cod_ag, "
                           "num_conta_pagto_servidor, nom_compl_pessoa, cod_regime_vincul_servidor, "
                           "num_pis_pasep) VALUES (:c, :m, :b, :a, :n, :o, :r, :p)"))
            .bind({{QStringLiteral("c"), values[0]},
                   {QStringLiteral("m"), values[1]},
                   {QStringLiteral("b"), values[2]},
                   {QStringLiteral("a"), values[3]},
                   {QStringLiteral("n"), values[4]},
                   {QStringLiteral("o"), values[5]},
                   {QStringLiteral("r"), values[6]},
                   {QStringLiteral("p"), values[7]}})
            .exec();
    }

private Q_SLOTS:
    void init()
    {
        m_folder = std::make_unique<test::TempDataFolder>();
        m_dm = m_folder->createDatabase();
        insert({QStringLiteral("12345678909"), QStringLiteral("123"), QStringLiteral("1"),
                QStringLiteral("12"), QStringLiteral("123456"), QStringLiteral("JOSÉ DA SILVA"),
                QStringLiteral("2"), QStringLiteral("123.45678.90-1")});
        // Loaded from a fixed-width export: text still padded with blanks.
        insert({QStringLiteral("98765432100"), QStringLiteral("87654321"), QStringLiteral("  237"),
                QStringLiteral("1234 "), QStringLiteral("98765      "), QStringLiteral("MARIA SOUZA     "),
                QStringLiteral("1"), QStringLiteral("12345678901   ")});
    }

    void cleanup()
    {
        m_dm.reset();
        m_folder.reset();
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("cpf");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("matricula");
        QTest::addColumn<int>("banco");
        QTest::addColumn<int>("agencia");
        QTest::addColumn<QString>("conta");
        QTest::addColumn<int>("regime");
        QTest::addColumn<QString>("pisPasep");

        QTest::newRow("found") << "12345678909" << true << "JOSÉ DA SILVA"
                               << "123" << 1 << 12 << "123456" << 2 << "123.45678.90-1";
        QTest::newRow("padded text trimmed, numbers read from text")
            << "98765432100" << true << "MARIA SOUZA"
            << "87654321" << 237 << 1234 << "98765" << 1 << "12345678901";
        QTest::newRow("not found") << "11122233396" << false << ""
                                   << "" << 0 << 0 << "" << 0 << "";
    }

    void lookup()
    {
        QFETCH(QString, cpf);
        QFETCH(bool, found);
        LocalHrDirectory directory(m_dm->connection());
        const std::optional<HrServidor> servidor = directory.lookup(cpf);
        QCOMPARE(servidor.has_value(), found);
        if (!found)
            return;
        QCOMPARE(servidor->cpf, cpf);
        QTEST(servidor->nome, "nome");
        QTEST(servidor->matricula, "matricula");
        QTEST(servidor->banco, "banco");
        QTEST(servidor->agencia, "agencia");
        QTEST(servidor->conta, "conta");
        QTEST(servidor->regime, "regime");
        QTEST(servidor->pisPasep, "pisPasep");
    }

    void missingTableRaises()
    {
        execSql(m_dm->connection(), QStringLiteral("DROP TABLE vw_servidor_jxn"));
        LocalHrDirectory directory(m_dm->connection());
        try {
            directory.lookup(QStringLiteral("12345678909"));
            QFAIL("a missing table must raise HrUnavailable");
        } catch (const HrUnavailable &error) {
            QVERIFY2(error.message().contains(QLatin1String("vw_servidor_jxn")), qPrintable(error.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestLocalHrDirectory)
#include "tst_localhrdirectory.moc"
