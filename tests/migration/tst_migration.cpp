// Bringing the previous system's Access file across: every row compared, the old file
// untouched, orphans reported, the result a database the system opens and logs into.
#include "clirun.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/sqlquery.h"
#include "db/upgrade.h"
#include "kelmaccessfixture.h"
#include "migration/accesserror.h"
#include "migration/accessmigration.h"
#include "scriptedinteraction.h"
#include "session/login.h"
#include "session/tdmprincipal.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace kelm;

namespace
{

QByteArray sha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class ProgressRecorder : public test::ScriptedInteraction
{
public:
    void progressBegin(const QString &caption, int maximum) override
    {
        captions.append(caption);
        maxima.append(maximum);
    }
    QStringList captions;
    QList<int> maxima;
};

// Every row the fixture expects, in the order it was written, against the new database.
void compareEveryRow(const QSqlDatabase &db, const test::KelmAccessFixture &fixture)
{
    for (const QString &table : fixture.tables) {
        QStringList names;
        for (const test::JetWriterColumn &column : fixture.columns.value(table))
            names.append(column.name);
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(names.join(u','), table)));
        const QList<QVariantList> expected = fixture.expectedStored.value(table);
        for (int r = 0; r < expected.size(); ++r) {
            QVERIFY2(query.next(), qPrintable(QStringLiteral("%1: row %2 missing").arg(table).arg(r + 1)));
            for (int c = 0; c < names.size(); ++c) {
                const QVariant actual = query.value(c);
                const QVariant wanted = expected.at(r).at(c);
                const bool same = wanted.isNull()
                                      ? actual.isNull()
                                      : (!actual.isNull() && actual.toString() == wanted.toString());
                QVERIFY2(same, qPrintable(QStringLiteral("%1 row %2 %3: %4 against %5")
                                              .arg(table)
                                              .arg(r + 1)
                                              .arg(names.at(c), actual.toString(), wanted.toString())));
            }
        }
    }
}

} // namespace

class TstMigration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void carriesEveryRowOfEitherShape_data()
    {
        QTest::addColumn<bool>("newest");
        QTest::newRow("newest old shape") << true;
        QTest::newRow("first release's shape") << false;
    }

    void carriesEveryRowOfEitherShape()
    {
        QFETCH(bool, newest);
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("kelm.mdb"));
        const test::KelmAccessFixture fixture = test::kelmAccessFixture(newest);
        fixture.write(old);
        const QByteArray before = sha256(old);
        const QString target = Database::pathInDataFolder(dir.filePath(QStringLiteral("dados")));

        ProgressRecorder ui;
        const MigrationReport report = migrateAccessDatabase(old, target, QStringLiteral("t71qh8"), ui);
        QCOMPARE(sha256(old), before);
        QVERIFY(QFileInfo::exists(target));
        QVERIFY(!QFileInfo::exists(target + QStringLiteral(".novo")));
        QCOMPARE(QFileInfo(target).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());

        // The report: rows read and written per table; the orphan item listed with its reason.
        QCOMPARE(report.tables.size(), fixture.tables.size());
        for (const MigratedTable &table : report.tables) {
            QCOMPARE(table.rowsRead, fixture.rows.value(table.name).size());
            QCOMPARE(table.rowsWritten, fixture.expectedStored.value(table.name).size());
        }
        QCOMPARE(report.refusedRows.size(), 1);
        QCOMPARE(report.refusedRows.first().table, QStringLiteral("tbl_itemfolha"));
        QCOMPARE(report.refusedRows.first().rowNumber,
                 fixture.rows.value(QStringLiteral("tbl_itemfolha")).size());
        QVERIFY2(
            report.refusedRows.first().reason.contains(QStringLiteral("99999999999 não existe no cadastro")),
            qPrintable(report.refusedRows.first().reason));
        QVERIFY(report.toText().contains(
            QStringLiteral("tbl_itemfolha, linha 7 (cod_folha = 10, cpf_cadpessoal = "
                           "99999999999)")));
        QVERIFY(ui.captions.contains(QStringLiteral("Trazendo tbl_cadpessoal")));

        auto database = Database::open(target);
        compareEveryRow(database->connection(), fixture);
        if (!newest) {
            // The upgrade did for the old file what it does in place: the first rows and the
            // official ones of 2024 to 2026.
            SqlQuery inss(database->connection(), QStringLiteral("SELECT COUNT(*) FROM INSS"));
            QCOMPARE(inss.scalar().toInt(), 6);
            SqlQuery items(database->connection(),
                           QStringLiteral("SELECT COUNT(*) FROM tbl_itemfolha WHERE descInssDevolvido = 0 "
                                          "AND ArqPag = 0"));
            QCOMPARE(items.scalar().toInt(),
                     fixture.expectedStored.value(QStringLiteral("tbl_itemfolha")).size());
            QVERIFY(report.missingTables.contains(QStringLiteral("INSS")));
        } else {
            // The old file's own tax tables are kept: the upgrade writes no first rows, only the
            // official rows of 2024 to 2026 beside them.
            SqlQuery inss(database->connection(), QStringLiteral("SELECT COUNT(*) FROM INSS"));
            QCOMPARE(inss.scalar().toInt(), 6);
            SqlQuery teto(
                database->connection(),
                QStringLiteral("SELECT MIN(tetoSalarioContribuir) FROM INSS WHERE dataVigencia < '2024'"));
            QCOMPARE(teto.scalar().toLongLong(), 123456790LL);
        }
        QVERIFY(upgradeDatabase(database->connection()).isEmpty());
    }

    void usersLogInWithTheirOldPasswords()
    {
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("kelm.mdb"));
        test::kelmAccessFixture(true).write(old);
        const QString target = Database::pathInDataFolder(dir.filePath(QStringLiteral("dados")));
        test::ScriptedInteraction ui;
        migrateAccessDatabase(old, target, defaultAccessPassword(), ui);

        TdmPrincipal dm(Database::open(target));
        const LoginResult maria = attemptLogin(dm, QStringLiteral("maria"), QStringLiteral("abcdefgh"), ui);
        QVERIFY(maria.accepted);
        QCOMPARE(maria.accessLevel, QStringLiteral("USUÁRIO"));
        QVERIFY(attemptLogin(dm, QStringLiteral("administrador"), QStringLiteral("admin"), ui).accepted);
        QVERIFY(!attemptLogin(dm, QStringLiteral("maria"), QStringLiteral("admin"), ui).accepted);
    }

    void autoNumbersContinueAfterTheHighest()
    {
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("kelm.mdb"));
        test::kelmAccessFixture(true).write(old);
        const QString target = Database::pathInDataFolder(dir.filePath(QStringLiteral("dados")));
        test::ScriptedInteraction ui;
        migrateAccessDatabase(old, target, defaultAccessPassword(), ui);
        auto database = Database::open(target);
        SqlQuery(database->connection(), QStringLiteral("INSERT INTO tbl_folha (nome_folha) VALUES ('NOVA')"))
            .exec();
        SqlQuery last(database->connection(), QStringLiteral("SELECT MAX(cod_folha) FROM tbl_folha"));
        QCOMPARE(last.scalar().toInt(), 16); // sheets 10 and 15 came across
    }

    void refusesAWrongPasswordAndWritesNothing()
    {
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("kelm.mdb"));
        test::kelmAccessFixture(true).write(old, QStringLiteral("outra"));
        const QString target = Database::pathInDataFolder(dir.filePath(QStringLiteral("dados")));
        test::ScriptedInteraction ui;
        QVERIFY_THROWS_EXCEPTION(AccessFileError,
                                 migrateAccessDatabase(old, target, defaultAccessPassword(), ui));
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(!QFileInfo::exists(target + QStringLiteral(".novo")));
        migrateAccessDatabase(old, target, QStringLiteral("outra"), ui);
        QVERIFY(QFileInfo::exists(target));
    }

    void aDamagedFileLeavesNothing_data()
    {
        QTest::addColumn<double>("kept");
        QTest::newRow("cut at a third") << 1.0 / 3;
        QTest::newRow("cut at nine tenths") << 0.9;
    }

    void aDamagedFileLeavesNothing()
    {
        QFETCH(double, kept);
        QTemporaryDir dir;
        const QString whole = dir.filePath(QStringLiteral("inteiro.mdb"));
        test::kelmAccessFixture(true).write(whole);
        QFile source(whole);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QString cut = dir.filePath(QStringLiteral("kelm.mdb"));
        QFile target(cut);
        QVERIFY(target.open(QIODevice::WriteOnly));
        target.write(source.read(qint64(source.size() * kept) / 4096 * 4096));
        target.close();
        const QString database = Database::pathInDataFolder(dir.filePath(QStringLiteral("dados")));
        test::ScriptedInteraction ui;
        try {
            migrateAccessDatabase(cut, database, defaultAccessPassword(), ui);
            QFAIL("a cut file was carried");
        } catch (const AccessFileError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("está danificado")),
                     qPrintable(error.message()));
        }
        QVERIFY(!QFileInfo::exists(database));
        QVERIFY(!QFileInfo::exists(database + QStringLiteral(".novo")));
    }

    // The orphan item is kept whole: every column as the old file held it, in the report's
    // .csv beside the database and in the new database's history.
    void refusedRowKeptWhole()
    {
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("kelm.mdb"));
        const test::KelmAccessFixture fixture = test::kelmAccessFixture(true);
        fixture.write(old);
        const QString target = Database::pathInDataFolder(dir.filePath(QStringLiteral("dados")));
        test::ScriptedInteraction ui;
        const MigrationReport report = migrateAccessDatabase(old, target, QStringLiteral("t71qh8"), ui);
        QCOMPARE(report.refusedRows.size(), 1);
        const RefusedRow &refused = report.refusedRows.first();

        // The old file's values written as text: numbers as they are, currency in
        // ten-thousandths with a decimal comma (123516795 → "12351,6795"), dates to the second,
        // yes/no 1/0; a null stays null.
        const QList<test::JetWriterColumn> columns = fixture.columns.value(QStringLiteral("tbl_itemfolha"));
        const QVariantList written = fixture.rows.value(QStringLiteral("tbl_itemfolha")).last();
        QStringList names;
        QStringList expected;
        for (int c = 0; c < columns.size(); ++c) {
            names.append(columns.at(c).name);
            const QVariant value = written.at(c);
            if (value.isNull())
                expected.append(QString());
            else if (columns.at(c).type == JetType::Currency)
                expected.append(QStringLiteral("%1,%2")
                                    .arg(value.toLongLong() / 10000)
                                    .arg(value.toLongLong() % 10000, 4, 10, QChar(u'0')));
            else if (columns.at(c).type == JetType::DateTime)
                expected.append(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            else if (columns.at(c).type == JetType::YesNo)
                expected.append(value.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
            else
                expected.append(value.toString());
        }
        QCOMPARE(refused.columns, names);
        QCOMPARE(refused.values, expected);
        for (int c = 0; c < expected.size(); ++c)
            QCOMPARE(refused.values.at(c).isNull(), expected.at(c).isNull());

        // The .csv: one line per column, owner-only, named in the report.
        const QString csv = QFileInfo(target).dir().filePath(QStringLiteral("migracao-linhas-recusadas.csv"));
        QCOMPARE(report.refusedRowsFile, csv);
        QVERIFY(report.toText().contains(QDir::toNativeSeparators(csv)));
        QCOMPARE(QFileInfo(csv).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF")); // UTF-8, marked for spreadsheet programs
        QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.takeFirst(), QStringLiteral("tabela;linha;motivo;coluna;valor"));
        QStringList expectedLines;
        for (int c = 0; c < names.size(); ++c)
            expectedLines.append(QStringLiteral("tbl_itemfolha;7;%1;%2;%3").arg(refused.reason, names.at(c), expected.at(c)));
        QCOMPARE(lines, expectedLines);

        // The history: the parts of the row's events, joined, hold every column and value.
        auto database = Database::open(target);
        SqlQuery events(database->connection(),
                        QStringLiteral("SELECT id_evento FROM tbl_audit WHERE usuario_evento = :u ORDER BY rowid"));
        events.bind(QStringLiteral("u"), MigrationHistoryUser).exec();
        QStringList texts;
        while (events.next())
            texts.append(events.value(0).toString());
        QVERIFY2(!texts.isEmpty() && texts.first().startsWith(QStringLiteral("Migração do sistema anterior (kelm.mdb):")),
                 qPrintable(texts.value(0)));
        QString joined;
        const QRegularExpression part(QStringLiteral("^Migração, tbl_itemfolha linha 7 recusada \\((\\d+)/(\\d+)\\) (.*)$"));
        int parts = 0;
        for (const QString &text : texts) {
            QVERIFY2(text.size() <= 150, qPrintable(text));
            const QRegularExpressionMatch match = part.match(text);
            if (!match.hasMatch())
                continue;
            ++parts;
            QCOMPARE(match.captured(1).toInt(), parts);
            joined += match.captured(3);
        }
        QVERIFY(parts > 1);
        QVERIFY2(joined.startsWith(QStringLiteral("motivo: ") + refused.reason), qPrintable(joined));
        for (int c = 0; c < names.size(); ++c) {
            const QString field = expected.at(c).isNull() ? names.at(c) + u'='
                                                          : QStringLiteral("%1=\"%2\"").arg(names.at(c), expected.at(c));
            QVERIFY2(joined.contains(field), qPrintable(field));
        }
    }

    void theCommandWritesTheReportAndRefusesASecondRun()
    {
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("kelm.mdb"));
        test::kelmAccessFixture(true).write(old);
        const QByteArray before = sha256(old);
        const QString data = dir.filePath(QStringLiteral("dados"));
        const QString reportFile = dir.filePath(QStringLiteral("relatorio.txt"));

        const auto first = test::runKelmCli(
            data, {QStringLiteral("migrate"), old, QStringLiteral("--relatorio"), reportFile});
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
        QFile report(reportFile);
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(report.readAll());
        QCOMPARE(text.trimmed(), first.out.trimmed());
        QVERIFY(text.contains(QStringLiteral("Linhas que não puderam ser trazidas: 1")));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("tbl_itemfolha +7 +6\n"))));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("tbl_cadpessoal +4 +4\n"))));
        // The refused row whole, beside the report too.
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("relatorio-linhas-recusadas.csv"))));

        const QByteArray created = sha256(Database::pathInDataFolder(data));
        const auto second = test::runKelmCli(data, {QStringLiteral("migrate"), old});
        QCOMPARE(second.exitCode, 1);
        QVERIFY2(second.err.contains(QStringLiteral("não será substituído")), qPrintable(second.err));
        QCOMPARE(sha256(Database::pathInDataFolder(data)), created);
        QCOMPARE(sha256(old), before);

        const auto upgrade = test::runKelmCli(data, {QStringLiteral("upgrade")});
        QCOMPARE(upgrade.exitCode, 0);
        QVERIFY(upgrade.out.contains(QStringLiteral("já está atualizado")));
    }

    void theOtherCommandsWorkOnTheResult()
    {
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("kelm.mdb"));
        test::kelmAccessFixture(true).write(old);
        const QString data = dir.filePath(QStringLiteral("dados"));
        QCOMPARE(test::runKelmCli(data, {QStringLiteral("migrate"), old}).exitCode, 0);
        const QString admin = QStringLiteral("administrador");

        const auto people =
            test::runKelmCli(data,
                             {QStringLiteral("report"), QStringLiteral("pessoas"), QStringLiteral("--user"),
                              admin, QStringLiteral("--pdf"), dir.filePath(QStringLiteral("p.pdf"))},
                             QStringLiteral("admin"));
        QVERIFY2(people.exitCode == 0, qPrintable(people.err));
        const auto sheet =
            test::runKelmCli(data,
                             {QStringLiteral("report"), QStringLiteral("folha-tipo"),
                              QStringLiteral("--folha"), QStringLiteral("10"), QStringLiteral("--user"),
                              admin, QStringLiteral("--pdf"), dir.filePath(QStringLiteral("f.pdf"))},
                             QStringLiteral("admin"));
        QVERIFY2(sheet.exitCode == 0, qPrintable(sheet.err));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("dirf"))));
        const auto dirf = test::runKelmCli(
            data,
            {QStringLiteral("dirf"), QStringLiteral("--year"), QStringLiteral("2010"),
             QStringLiteral("--out"), dir.filePath(QStringLiteral("dirf")), QStringLiteral("--user"), admin},
            QStringLiteral("admin"));
        QVERIFY2(dirf.exitCode == 0, qPrintable(dirf.err));
        QCOMPARE(QDir(dir.filePath(QStringLiteral("dirf"))).entryList(QDir::Files).size(), 2);
    }

    void refusesAnotherAccessDatabase()
    {
        // An Access file, but not the previous system's: nothing to log into, so nothing made.
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("dados"));
        const auto run = test::runKelmCli(
            data, {QStringLiteral("migrate"), QStringLiteral(KELM_MIGRATION_FIXTURES "/nwind.mdb")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(
            run.err.contains(QStringLiteral("não é um banco de dados do sistema anterior (faltam as tabelas: "
                                            "tbl_usuario, tbl_cadpessoal, tbl_folha, tbl_itemfolha)")),
            qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(Database::pathInDataFolder(data)));
    }

    void theCommandSaysWhatIsWrongWithTheFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("message");
        QTest::newRow("not Access") << QByteArray("nome;cpf\n") << QStringList()
                                    << "não é um banco de dados do Access";
        QTest::newRow("wrong password")
            << QByteArray() << QStringList{QStringLiteral("--senha-banco"), QStringLiteral("x")}
            << "senha do banco de dados";
    }

    void theCommandSaysWhatIsWrongWithTheFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, options);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("kelm.mdb"));
        if (bytes.isEmpty()) {
            test::kelmAccessFixture(false).write(old);
        } else {
            QFile file(old);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        const QString data = dir.filePath(QStringLiteral("dados"));
        const auto run = test::runKelmCli(data, QStringList{QStringLiteral("migrate"), old} + options);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(Database::pathInDataFolder(data)));
        QVERIFY(!QFileInfo::exists(Database::pathInDataFolder(data) + QStringLiteral(".novo")));
    }
};

QTEST_GUILESS_MAIN(TstMigration)
#include "tst_migration.moc"
