#include "db/sqlquery.h"
#include "fixtures.h"
#include "session/dbrhswitch.h"
#include "session/sectorsettings.h"
#include "session/tdmprincipal.h"

#include <QTest>

using namespace kelm;

Q_DECLARE_METATYPE(kelm::SectorInfo)

namespace kelm
{
// Readable failures instead of "Compared values are not the same" alone.
char *toString(const SectorInfo &info)
{
    return QTest::toString(QStringLiteral("{%1 | %2 | %3}").arg(info.nome, info.endereco, info.telefone));
}
} // namespace kelm

class TestSectorSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void writeThenReadBack();
    void writeNormalises_data();
    void writeNormalises();
    void emptyTableReadsBlankAndGetsItsRowOnWrite();
    void onlyTheFirstRowIsEdited();
    void dbRhSwitchIsSavedAndRefreshed_data();
    void dbRhSwitchIsSavedAndRefreshed();
    void dbRhSwitchCreatesMissingRow();
    void dbRhSwitchNullReadsOff();

private:
    int rows(const QString &table) const
    {
        return SqlQuery(m_dm->connection(), QStringLiteral("SELECT COUNT(*) FROM ") + table).scalar().toInt();
    }

    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;
};

void TestSectorSettings::init()
{
    m_dm.reset();
    m_folder = std::make_unique<test::TempDataFolder>();
    m_dm = m_folder->createDatabase();
}

void TestSectorSettings::writeThenReadBack()
{
    const SectorInfo info{QStringLiteral("DIVISÃO DE PAGAMENTOS"), QStringLiteral("RUA DAS FLORES, 10"),
                          QStringLiteral("9912345678")};
    SectorSettings(m_dm->connection()).write(info);
    QCOMPARE(SectorSettings(m_dm->connection()).read(), info);
    QCOMPARE(rows(QStringLiteral("tbl_setor")), 1);
}

void TestSectorSettings::writeNormalises_data()
{
    QTest::addColumn<SectorInfo>("typed");
    QTest::addColumn<SectorInfo>("stored");
    QTest::newRow("masked telephone keeps its digits")
        << SectorInfo{QStringLiteral("SETOR"), QString(), QStringLiteral("(99) 1234-5678")}
        << SectorInfo{QStringLiteral("SETOR"), QString(), QStringLiteral("9912345678")};
    QTest::newRow("incomplete telephone")
        << SectorInfo{QString(), QString(), QStringLiteral("(61) 32__-____")}
        << SectorInfo{QString(), QString(), QStringLiteral("6132")};
    QTest::newRow("empty mask") << SectorInfo{QString(), QString(), QStringLiteral("() -")}
                                << SectorInfo{QString(), QString(), QString()};
    QTest::newRow("capitals, accents kept")
        << SectorInfo{QStringLiteral("divisão de finanças"), QStringLiteral("av. são joão"), QString()}
        << SectorInfo{QStringLiteral("DIVISÃO DE FINANÇAS"), QStringLiteral("AV. SÃO JOÃO"), QString()};
    QTest::newRow("cut to the column sizes")
        << SectorInfo{QString(101, u'a'), QString(150, u'b'), QStringLiteral("123456789012")}
        << SectorInfo{QString(100, u'A'), QString(100, u'B'), QStringLiteral("12345678901")};
    QTest::newRow("mobile telephone keeps its eleven digits")
        << SectorInfo{QStringLiteral("SETOR"), QString(), QStringLiteral("(61) 98765-4321")}
        << SectorInfo{QStringLiteral("SETOR"), QString(), QStringLiteral("61987654321")};
}

void TestSectorSettings::writeNormalises()
{
    QFETCH(SectorInfo, typed);
    QFETCH(SectorInfo, stored);
    SectorSettings(m_dm->connection()).write(typed);
    QCOMPARE(SectorSettings(m_dm->connection()).read(), stored);
}

void TestSectorSettings::emptyTableReadsBlankAndGetsItsRowOnWrite()
{
    execSql(m_dm->connection(), QStringLiteral("DELETE FROM tbl_setor"));
    SectorSettings settings(m_dm->connection());
    QCOMPARE(settings.read(), SectorInfo());
    QCOMPARE(rows(QStringLiteral("tbl_setor")), 0);

    const SectorInfo info{QStringLiteral("SETOR NOVO"), QStringLiteral("RUA A"),
                          QStringLiteral("1133334444")};
    settings.write(info);
    QCOMPARE(rows(QStringLiteral("tbl_setor")), 1);
    QCOMPARE(settings.read(), info);
}

void TestSectorSettings::onlyTheFirstRowIsEdited()
{
    execSql(m_dm->connection(),
            QStringLiteral("INSERT INTO tbl_setor (nome_setor, endereco_setor, telefone_setor) "
                           "VALUES ('SEGUNDO', 'OUTRO ENDEREÇO', '1100000000')"));
    const QString first = SqlQuery(m_dm->connection(),
                                   QStringLiteral("SELECT nome_setor FROM tbl_setor ORDER BY rowid LIMIT 1"))
                              .scalar()
                              .toString();
    QCOMPARE(SectorSettings(m_dm->connection()).read().nome, first);

    SectorSettings(m_dm->connection()).write({QStringLiteral("PRIMEIRO"), QString(), QString()});
    QStringList names;
    SqlQuery all(m_dm->connection(), QStringLiteral("SELECT nome_setor FROM tbl_setor ORDER BY rowid"));
    all.exec();
    while (all.next())
        names.append(all.value(0).toString());
    QCOMPARE(names, (QStringList{QStringLiteral("PRIMEIRO"), QStringLiteral("SEGUNDO")}));
}

void TestSectorSettings::dbRhSwitchIsSavedAndRefreshed_data()
{
    QTest::addColumn<bool>("value");
    QTest::newRow("ticked") << true;
    QTest::newRow("cleared") << false;
}

void TestSectorSettings::dbRhSwitchIsSavedAndRefreshed()
{
    QFETCH(bool, value);
    // Start from the opposite, in the file and in memory.
    DbRhSwitch(*m_dm).save(!value);
    QCOMPARE(m_dm->impedirValidacaoDbRh(), !value);

    DbRhSwitch(*m_dm).save(value);
    QCOMPARE(DbRhSwitch(*m_dm).read(), value);
    QCOMPARE(m_dm->impedirValidacaoDbRh(), value);
    QCOMPARE(rows(QStringLiteral("tbl_ini")), 1);
}

void TestSectorSettings::dbRhSwitchCreatesMissingRow()
{
    execSql(m_dm->connection(), QStringLiteral("DELETE FROM tbl_ini"));
    QCOMPARE(DbRhSwitch(*m_dm).read(), false);
    DbRhSwitch(*m_dm).save(true);
    QCOMPARE(rows(QStringLiteral("tbl_ini")), 1);
    QCOMPARE(DbRhSwitch(*m_dm).read(), true);
    QCOMPARE(m_dm->impedirValidacaoDbRh(), true);
}

void TestSectorSettings::dbRhSwitchNullReadsOff()
{
    execSql(m_dm->connection(), QStringLiteral("UPDATE tbl_ini SET impedir_validacao_db_rh = NULL"));
    QCOMPARE(DbRhSwitch(*m_dm).read(), false);
}

QTEST_GUILESS_MAIN(TestSectorSettings)
#include "tst_sectorsettings.moc"
