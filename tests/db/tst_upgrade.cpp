#include "common/registertypes.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/sqlquery.h"
#include "db/upgrade.h"
#include "fixtures.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace kelm;

namespace
{

QStringList rows(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        return {QStringLiteral("ERRO")};
    QStringList values;
    while (query.next()) {
        QStringList fields;
        for (int i = 0; i < query.record().count(); ++i)
            fields.append(query.value(i).isNull() ? QStringLiteral("NULL") : query.value(i).toString());
        values.append(fields.join(u'|'));
    }
    return values;
}

bool onServer(const QSqlDatabase &db)
{
    return db.driverName() == QStringLiteral("QPSQL");
}

QStringList tableNames(const QSqlDatabase &db)
{
    return onServer(db)
               ? rows(db, QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                                         "table_schema = current_schema() AND table_type = 'BASE TABLE' "
                                         "ORDER BY table_name"))
               : rows(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                                         "LIKE 'sqlite%' ORDER BY name"));
}

// Everything the upgrade can touch, as text: the shape of every table and every row.
QStringList snapshot(const QSqlDatabase &db)
{
    QStringList all =
        onServer(db)
            ? rows(db, QStringLiteral("SELECT table_name, column_name, data_type FROM "
                                      "information_schema.columns WHERE table_schema = current_schema() "
                                      "ORDER BY table_name, ordinal_position"))
            : rows(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name"));
    for (const QString &table : tableNames(db))
        all += rows(db, QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(table));
    return all;
}

QStringList shapeOf(const QSqlDatabase &db)
{
    QStringList shape;
    for (const QString &table : tableNames(db))
        for (const QString &columnRow :
             onServer(db)
                 ? rows(db, QStringLiteral("SELECT column_name, data_type FROM information_schema.columns "
                                           "WHERE table_schema = current_schema() AND table_name = '%1' "
                                           "ORDER BY ordinal_position")
                                .arg(table))
                 : rows(db, QStringLiteral("SELECT name, type FROM pragma_table_info('%1')").arg(table)))
            shape.append(table + u'.' + columnRow);
    return shape;
}

} // namespace

class TestUpgrade : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void oldFileGetsTablesAndColumns();
    void taxTablesGetTheirFirstRows();
    void officialTaxTablesAreShipped();
    void typedTaxRowsAreKeptAndDifferencesReported_data();
    void typedTaxRowsAreKeptAndDifferencesReported();
    void typesAreRenamedAndEnsured();
    void paymentFormOneIsRewritten();
    void secondRunChangesNothing();
    void newAndUpgradedFilesHaveOneShape();
    void existingEmptyTaxTableIsLeftEmpty();
    void oldAndNewTypeNamesBothPresentStay();
    void shortTextAlreadyRightLeavesDescription();
    void missingPaymentFormOneWritesNothing();
    void failingStepStopsTheRestAndKeepsEarlierSteps();
    void newColumnsReadAsNullOrFalseOnOldRows();

private:
    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<Database> m_db;
    void openOld();
};

void TestUpgrade::init()
{
    m_db.reset();
    m_folder = std::make_unique<test::TempDataFolder>();
}

void TestUpgrade::openOld()
{
    test::writeOldShapeDatabase(m_folder->databaseFile());
    m_db = Database::open(m_folder->location());
}

void TestUpgrade::oldFileGetsTablesAndColumns()
{
    openOld();
    const QSqlDatabase db = m_db->connection();
    if (!test::testingOnPostgres())
        QCOMPARE(
            rows(db, QStringLiteral(
                         "SELECT COUNT(*) FROM pragma_table_info('tbl_cadpessoal') WHERE name = 'email'")),
            QStringList{QStringLiteral("0")});
    upgradeDatabase(db);
    for (const char *probe :
         {"SELECT * FROM Calculo", "SELECT * FROM DescInssIndevido",
          "SELECT dtPagDef, dtLiquidDef FROM tbl_folha", "SELECT num_pis_pasep FROM vw_servidor_jxn",
          "SELECT ArqPag, descInssDevolvido, auxilioAlimentacao FROM tbl_itemfolha",
          "SELECT numeroCelular, dddCelular, email, cpfPagadorPensao, auxilioAlimentacao, tipoPensao, "
          "cpfIdentificadorUnico FROM tbl_cadpessoal",
          "SELECT descInssExt FROM tbl_recebextinss", "SELECT impedir_validacao_db_rh FROM tbl_ini"})
        QVERIFY2(rows(db, QString::fromUtf8(probe)) != QStringList{QStringLiteral("ERRO")}, probe);
}

void TestUpgrade::taxTablesGetTheirFirstRows()
{
    openOld();
    upgradeDatabase(m_db->connection());
    const QSqlDatabase db = m_db->connection();
    // The rows of later years are the official tables' (below).
    QCOMPARE(rows(db, QStringLiteral("SELECT * FROM INSS WHERE dataVigencia < '2008' ORDER BY dataVigencia")),
             (QStringList{QStringLiteral("2004-05-01 00:00:00|25087200|110000|200000|20000"),
                          QStringLiteral("2005-05-01 00:00:00|26681500|110000|200000|20000"),
                          QStringLiteral("2006-04-01 00:00:00|28015600|110000|200000|20000")}));
    QCOMPARE(rows(db, QStringLiteral("SELECT * FROM IR WHERE dataVigencia < '2008' ORDER BY dataVigencia")),
             (QStringList{QStringLiteral("2002-01-01 00:00:00|1060000"),
                          QStringLiteral("2005-01-01 00:00:00|1170000"),
                          QStringLiteral("2006-02-01 00:00:00|1263600"),
                          QStringLiteral("2007-01-01 00:00:00|1320500")}));
    QCOMPARE(
        rows(db, QStringLiteral("SELECT * FROM FaixaIR WHERE dataVigencia < '2008' ORDER BY dataVigencia, "
                                "baseCalculo")),
        (QStringList{QStringLiteral("2002-01-01 00:00:00|10580100|150000|1587000"),
                     QStringLiteral("2002-01-01 00:00:00|21150100|275000|4230800"),
                     QStringLiteral("2005-01-01 00:00:00|11640100|150000|1746000"),
                     QStringLiteral("2005-01-01 00:00:00|23260100|275000|4653500"),
                     QStringLiteral("2006-02-01 00:00:00|12571300|150000|1885700"),
                     QStringLiteral("2006-02-01 00:00:00|25120900|275000|5025800"),
                     QStringLiteral("2007-01-01 00:00:00|13137000|150000|1970500"),
                     QStringLiteral("2007-01-01 00:00:00|26251300|275000|5251900")}));
}

// The tables in force from 2015 to 2026, as docs/calculo.md cites them; amounts in ten-thousandths.
void TestUpgrade::officialTaxTablesAreShipped()
{
    openOld();
    const QStringList changes = upgradeDatabase(m_db->connection());
    const QSqlDatabase db = m_db->connection();
    QCOMPARE(rows(db, QStringLiteral("SELECT * FROM INSS WHERE dataVigencia > '2008' ORDER BY dataVigencia")),
             (QStringList{QStringLiteral("2024-01-01 00:00:00|77860200|110000|200000|20000"),
                          QStringLiteral("2025-01-01 00:00:00|81574100|110000|200000|20000"),
                          QStringLiteral("2026-01-01 00:00:00|84755500|110000|200000|20000")}));
    QCOMPARE(rows(db, QStringLiteral("SELECT * FROM IR WHERE dataVigencia > '2008'")),
             QStringList{QStringLiteral("2015-04-01 00:00:00|1895900")});
    QCOMPARE(
        rows(db, QStringLiteral("SELECT * FROM FaixaIR WHERE dataVigencia > '2008' ORDER BY dataVigencia, "
                                "baseCalculo")),
        (QStringList{QStringLiteral("2023-05-01 00:00:00|21120100|75000|1584000"),
                     QStringLiteral("2023-05-01 00:00:00|28266600|150000|3704000"),
                     QStringLiteral("2023-05-01 00:00:00|37510600|225000|6517300"),
                     QStringLiteral("2023-05-01 00:00:00|46646900|275000|8849600"),
                     QStringLiteral("2024-02-01 00:00:00|22592100|75000|1694400"),
                     QStringLiteral("2024-02-01 00:00:00|28266600|150000|3814400"),
                     QStringLiteral("2024-02-01 00:00:00|37510600|225000|6627700"),
                     QStringLiteral("2024-02-01 00:00:00|46646900|275000|8960000"),
                     QStringLiteral("2025-05-01 00:00:00|24288100|75000|1821600"),
                     QStringLiteral("2025-05-01 00:00:00|28266600|150000|3941600"),
                     QStringLiteral("2025-05-01 00:00:00|37510600|225000|6754900"),
                     QStringLiteral("2025-05-01 00:00:00|46646900|275000|9087300")}));
    // The 2026 reduction's rate needs four places: 0,133145 of the income is 13,3145 %.
    QCOMPARE(rows(db, QStringLiteral("SELECT * FROM ParametroIR ORDER BY dataVigencia")),
             (QStringList{
                 QStringLiteral("2023-05-01 00:00:00|5280000|0|0|0|0|0"),
                 QStringLiteral("2024-02-01 00:00:00|5648000|0|0|0|0|0"),
                 QStringLiteral("2025-05-01 00:00:00|6072000|0|0|0|0|0"),
                 QStringLiteral("2026-01-01 00:00:00|6072000|50000000|3128900|73500000|9786200|133145")}));
    QVERIFY(changes.contains(
        QStringLiteral("Tabela de INSS de 01/01/2026 cadastrada: teto 8.475,55, alíquota 11 %, "
                       "encargo 20 %")));
}

void TestUpgrade::typedTaxRowsAreKeptAndDifferencesReported_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("reported");
    // a ceiling typed one cent short
    QTest::newRow("INSS differs")
        << QStringLiteral("INSERT INTO INSS VALUES ('2025-01-01 00:00:00', 81574000, "
                          "110000, 200000, 20000)")
        << QStringLiteral("SELECT tetoSalarioContribuir FROM INSS WHERE dataVigencia LIKE "
                          "'2025-01-01%'")
        << QStringLiteral("Tabela de INSS de 01/01/2025: mantido o que foi cadastrado, que "
                          "difere do valor oficial (teto 8.157,41, alíquota 11 %, encargo 20 %)");
    // the 2026 reduction typed with its rate rounded to two places
    QTest::newRow("parameters differ")
        << QStringLiteral(
               "INSERT INTO ParametroIR VALUES ('2026-01-01 00:00:00', 6072000, 50000000, 3128900, "
               "73500000, 9786200, 133100)")
        << QStringLiteral("SELECT reducaoPercentual FROM ParametroIR WHERE dataVigencia LIKE '2026-01-01%'")
        << QStringLiteral(
               "Parâmetros do IR de 01/01/2026: mantido o que foi cadastrado, que difere do valor oficial "
               "(desconto simplificado 607,20, redução até 312,89 para rendimentos até 5.000,00, de "
               "978,62 − 13,3145 % do rendimento até 7.350,00)");
    // the same values as the official ones: nothing to say
    QTest::newRow("INSS equal") << QStringLiteral("INSERT INTO INSS VALUES ('2025-01-01 00:00:00', 81574100, "
                                                  "110000, 200000, 20000)")
                                << QStringLiteral(
                                       "SELECT tetoSalarioContribuir FROM INSS WHERE dataVigencia LIKE "
                                       "'2025-01-01%'")
                                << QString();
}

void TestUpgrade::typedTaxRowsAreKeptAndDifferencesReported()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, reported);
    openOld();
    const QSqlDatabase db = m_db->connection();
    upgradeDatabase(db);
    // The administrator's row for a validity the upgrade ships, typed before this release.
    execSql(db, QStringLiteral("DELETE FROM INSS WHERE dataVigencia LIKE '2025-01-01%'"));
    execSql(db, QStringLiteral("DELETE FROM ParametroIR WHERE dataVigencia LIKE '2026-01-01%'"));
    execSql(db, typed);
    const QStringList before = rows(db, kept);
    const QStringList changes = upgradeDatabase(db);
    QCOMPARE(rows(db, kept), before);
    if (reported.isEmpty())
        QCOMPARE(changes,
                 QStringList{QStringLiteral("Parâmetros do IR de 01/01/2026 cadastrados: desconto "
                                            "simplificado 607,20, redução até 312,89 para rendimentos até "
                                            "5.000,00, de 978,62 − 13,3145 % do rendimento até 7.350,00")});
    else
        QVERIFY2(changes.contains(reported), qPrintable(changes.join(u'\n')));
}

void TestUpgrade::typesAreRenamedAndEnsured()
{
    openOld();
    upgradeDatabase(m_db->connection());
    const QSqlDatabase db = m_db->connection();
    const QStringList types = rows(db, QStringLiteral("SELECT cod_tipocadastro FROM tbl_tipocadastro"));
    for (const QString &old :
         {TipoCadastro::Servidor, TipoCadastro::ServidorAjudaDeCusto, TipoCadastro::Bolsista,
          TipoCadastro::ServidorBolsista, TipoCadastro::Residente})
        QVERIFY2(!types.contains(old), qPrintable(old));
    // Renamed servant types lose their discounts; the others keep them.
    QCOMPARE(
        rows(db,
             QStringLiteral(
                 "SELECT cod_tipocadastro, descosind_tipocadastro, desco1_tipocadastro, desco2_tipocadastro, "
                 "descoprev_tipocadastro FROM tbl_tipocadastro WHERE descosind_tipocadastro <> 0 "
                 "ORDER BY 1")),
        (QStringList{QStringLiteral("BOLSISTA - ISENTO DO IR|2|2|2|2"),
                     QStringLiteral("RESIDENTE JURÍDICO|4|4|4|4"),
                     QStringLiteral("SERVIDOR BOLSISTA - ISENTO DO IR|1|1|1|1")}));
    for (const QString &name :
         {TipoCadastro::ServidorSemInssComIr, TipoCadastro::ServidorSemInssSemIr, TipoCadastro::Pensionista,
          TipoCadastro::BolsistaComRetencaoIr, TipoCadastro::JxnDiarias, TipoCadastro::BolsistaPosCotaZo,
          TipoCadastro::ResidenteAreaSaude})
        QVERIFY2(types.contains(name), qPrintable(name));
    // Persons and items keep the old name: the upgrade writes only the type's own row.
    QCOMPARE(rows(db, QStringLiteral("SELECT cod_tipocadastro FROM tbl_cadpessoal")),
             QStringList{QStringLiteral("SERVIDOR")});
    QCOMPARE(rows(db, QStringLiteral("SELECT cod_tipocadastro FROM tbl_itemfolha")),
             QStringList{QStringLiteral("SERVIDOR")});
}

void TestUpgrade::paymentFormOneIsRewritten()
{
    openOld();
    upgradeDatabase(m_db->connection());
    QCOMPARE(rows(m_db->connection(), QStringLiteral("SELECT * FROM tbl_formapgto ORDER BY 1")),
             (QStringList{QStringLiteral("01|CRÉDITO EM CONTA CORRENTE NO BRADESCO|Crédito CC"),
                          QStringLiteral("03|OUTROS BANCOS|Outros")}));
}

void TestUpgrade::secondRunChangesNothing()
{
    openOld();
    QVERIFY(!upgradeDatabase(m_db->connection()).isEmpty());
    const QStringList before = snapshot(m_db->connection());
    QCOMPARE(upgradeDatabase(m_db->connection()), QStringList());
    QCOMPARE(snapshot(m_db->connection()), before);
}

void TestUpgrade::newAndUpgradedFilesHaveOneShape()
{
    openOld();
    upgradeDatabase(m_db->connection());
    test::TempDataFolder other;
    auto fresh = other.createDatabase();
    QCOMPARE(shapeOf(m_db->connection()), shapeOf(fresh->connection()));
    QCOMPARE(upgradeDatabase(fresh->connection()), QStringList());
}

void TestUpgrade::existingEmptyTaxTableIsLeftEmpty()
{
    test::writeOldShapeDatabase(m_folder->databaseFile());
    test::withRawConnection(m_folder->databaseFile(), [](QSqlDatabase &db) {
        execSql(db,
                QStringLiteral(
                    "CREATE TABLE INSS (dataVigencia TEXT, tetoSalarioContribuir INTEGER, aliquotaRecolher "
                    "INTEGER, encargoMerq INTEGER, segAcidenteTrab INTEGER)"));
    });
    m_db = Database::open(m_folder->location());
    upgradeDatabase(m_db->connection());
    // The first rows are not written; the official tables of later years are.
    QCOMPARE(
        rows(m_db->connection(), QStringLiteral("SELECT COUNT(*) FROM INSS WHERE dataVigencia < '2008'")),
        QStringList{QStringLiteral("0")});
    QCOMPARE(rows(m_db->connection(), QStringLiteral("SELECT COUNT(*) FROM INSS")),
             QStringList{QStringLiteral("3")});
    QCOMPARE(rows(m_db->connection(), QStringLiteral("SELECT COUNT(*) FROM IR")),
             QStringList{QStringLiteral("5")});
}

void TestUpgrade::oldAndNewTypeNamesBothPresentStay()
{
    test::writeOldShapeDatabase(m_folder->databaseFile());
    test::withRawConnection(m_folder->databaseFile(), [](QSqlDatabase &db) {
        execSql(db, QStringLiteral(
                        "INSERT INTO tbl_tipocadastro (cod_tipocadastro, descosind_tipocadastro) VALUES "
                        "('SERVIDOR (SEM INSS E COM IR)', 9), ('RESIDENTE JURÍDICO', 8)"));
    });
    m_db = Database::open(m_folder->location());
    upgradeDatabase(m_db->connection());
    QCOMPARE(rows(m_db->connection(),
                  QStringLiteral("SELECT cod_tipocadastro, descosind_tipocadastro FROM tbl_tipocadastro "
                                 "WHERE cod_tipocadastro IN ('SERVIDOR', 'SERVIDOR (SEM INSS E COM IR)', "
                                 "'RESIDENTE', 'RESIDENTE JURÍDICO') ORDER BY 1")),
             (QStringList{QStringLiteral("RESIDENTE|4"), QStringLiteral("RESIDENTE JURÍDICO|8"),
                          QStringLiteral("SERVIDOR|5"), QStringLiteral("SERVIDOR (SEM INSS E COM IR)|9")}));
}

void TestUpgrade::shortTextAlreadyRightLeavesDescription()
{
    test::writeOldShapeDatabase(m_folder->databaseFile());
    test::withRawConnection(m_folder->databaseFile(), [](QSqlDatabase &db) {
        execSql(db,
                QStringLiteral(
                    "UPDATE tbl_formapgto SET desc_formapgto = 'EDITADA', descreduz_formapgto = 'Crédito CC' "
                    "WHERE cod_formapgto = '01'"));
    });
    m_db = Database::open(m_folder->location());
    upgradeDatabase(m_db->connection());
    QCOMPARE(rows(m_db->connection(),
                  QStringLiteral("SELECT desc_formapgto FROM tbl_formapgto WHERE cod_formapgto = '01'")),
             QStringList{QStringLiteral("EDITADA")});
}

void TestUpgrade::missingPaymentFormOneWritesNothing()
{
    test::writeOldShapeDatabase(m_folder->databaseFile());
    test::withRawConnection(m_folder->databaseFile(), [](QSqlDatabase &db) {
        execSql(db, QStringLiteral("DELETE FROM tbl_formapgto WHERE cod_formapgto = '01'"));
    });
    m_db = Database::open(m_folder->location());
    upgradeDatabase(m_db->connection());
    QCOMPARE(rows(m_db->connection(), QStringLiteral("SELECT cod_formapgto FROM tbl_formapgto")),
             QStringList{QStringLiteral("03")});
}

void TestUpgrade::failingStepStopsTheRestAndKeepsEarlierSteps()
{
    // Without the local staff table the step that adds its PIS column fails.
    test::writeOldShapeDatabase(m_folder->databaseFile());
    m_db = Database::open(m_folder->location());
    execSql(m_db->connection(), QStringLiteral("DROP TABLE vw_servidor_jxn"));
    QVERIFY_THROWS_EXCEPTION(DbError, upgradeDatabase(m_db->connection()));
    const QSqlDatabase db = m_db->connection();
    QCOMPARE(rows(db, QStringLiteral("SELECT COUNT(*) FROM INSS")), QStringList{QStringLiteral("3")});
    QCOMPARE(rows(db, QStringLiteral("SELECT dtPagDef FROM tbl_folha")), QStringList{QStringLiteral("NULL")});
    QCOMPARE(rows(db, QStringLiteral("SELECT ArqPag FROM tbl_itemfolha")),
             QStringList{QStringLiteral("ERRO")});
    QCOMPARE(
        rows(db, QStringLiteral("SELECT COUNT(*) FROM tbl_tipocadastro WHERE cod_tipocadastro = 'SERVIDOR'")),
        QStringList{QStringLiteral("1")});
    QCOMPARE(rows(db, QStringLiteral("SELECT 1 FROM tbl_ini WHERE 1 = 0")), QStringList());
    // A new attempt after the cause is mended finishes the job.
    execSql(db, QStringLiteral("CREATE TABLE vw_servidor_jxn (num_cpf_pessoa TEXT)"));
    upgradeDatabase(db);
    QCOMPARE(rows(db, QStringLiteral("SELECT ArqPag, descInssDevolvido FROM tbl_itemfolha")),
             QStringList{QStringLiteral("0|0")});
}

void TestUpgrade::newColumnsReadAsNullOrFalseOnOldRows()
{
    openOld();
    upgradeDatabase(m_db->connection());
    QCOMPARE(rows(m_db->connection(), QStringLiteral("SELECT cpfIdentificadorUnico FROM tbl_cadpessoal")),
             QStringList{QStringLiteral("0")});
}

QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
