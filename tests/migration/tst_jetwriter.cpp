// The test-only Jet 4 writer, checked with mdbtools' own mdb-export: what the migration's
// fixtures hold is what an independent reader sees.
#include "jetwriter.h"
#include "mdbexport.h"
#include "migration/accesserror.h"
#include "migration/accessfile.h"

#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace kelm;
using test::JetWriter;
using test::JetWriterColumn;

namespace
{

QList<JetWriterColumn> everyType()
{
    return {
        {QStringLiteral("codigo"), JetType::Long, 0, true}, {QStringLiteral("nome"), JetType::Text, 150},
        {QStringLiteral("observacao"), JetType::Memo},      {QStringLiteral("dependentes"), JetType::Short},
        {QStringLiteral("regime"), JetType::Byte},          {QStringLiteral("salario"), JetType::Currency},
        {QStringLiteral("desconto"), JetType::Double},      {QStringLiteral("nascimento"), JetType::DateTime},
        {QStringLiteral("bloqueado"), JetType::YesNo}};
}

void writeEveryType(const QString &path, const QString &password)
{
    JetWriter writer;
    writer.setPassword(password);
    writer.addTable(QStringLiteral("tbl_tipos"), everyType());
    writer.addRow(QStringLiteral("tbl_tipos"), {qlonglong(7), QStringLiteral("JOSÉ DA CONCEIÇÃO ÀÉÎÕÜ ç"),
                                                QStringLiteral("Observação longa: ação"), qlonglong(-3),
                                                qlonglong(200), qlonglong(Q_INT64_C(922337203685477)), 0.25,
                                                QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7)), true});
    writer.addRow(QStringLiteral("tbl_tipos"), {qlonglong(12), QString(), QVariant(), QVariant(), QVariant(),
                                                qlonglong(-12345), QVariant(), QVariant(), false});
    writer.addTable(QStringLiteral("tbl_vazia"), {{QStringLiteral("x"), JetType::Long}});
    writer.write(path);
}

} // namespace

class TstJetWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mdbToolsListsTheTables()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kelm.mdb"));
        writeEveryType(path, QStringLiteral("t71qh8"));
        QProcess tables;
        tables.start(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), path});
        QVERIFY(tables.waitForFinished());
        QCOMPARE(QString::fromUtf8(tables.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
                 QStringList({QStringLiteral("tbl_tipos"), QStringLiteral("tbl_vazia")}));
        QProcess version;
        version.start(QStringLiteral("mdb-ver"), {path});
        QVERIFY(version.waitForFinished());
        QCOMPARE(QString::fromUtf8(version.readAllStandardOutput()).trimmed(), QStringLiteral("JET4"));
    }

    void mdbExportReadsEveryValue()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kelm.mdb"));
        writeEveryType(path, QString());
        const QList<QStringList> rows = test::mdbExport(path, QStringLiteral("tbl_tipos"));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0),
                 QStringList({QStringLiteral("codigo"), QStringLiteral("nome"), QStringLiteral("observacao"),
                              QStringLiteral("dependentes"), QStringLiteral("regime"),
                              QStringLiteral("salario"), QStringLiteral("desconto"),
                              QStringLiteral("nascimento"), QStringLiteral("bloqueado")}));
        // Written by hand from the values above: currency with its four decimals.
        const QStringList first = rows.at(1);
        QCOMPARE(first.at(0), QStringLiteral("7"));
        QCOMPARE(first.at(1), QStringLiteral("JOSÉ DA CONCEIÇÃO ÀÉÎÕÜ ç"));
        QCOMPARE(first.at(2), QStringLiteral("Observação longa: ação"));
        QCOMPARE(first.at(3), QStringLiteral("-3"));
        QCOMPARE(first.at(4), QStringLiteral("200"));
        QCOMPARE(first.at(5), QStringLiteral("92233720368.5477"));
        QCOMPARE(first.at(6).toDouble(), 0.25);
        QCOMPARE(first.at(7), QStringLiteral("2024-02-29 13:45:07"));
        QCOMPARE(first.at(8), QStringLiteral("1"));
        const QStringList second = rows.at(2);
        QCOMPARE(second.at(0), QStringLiteral("12"));
        QVERIFY(second.at(1).isNull());
        QVERIFY(second.at(3).isNull());
        QCOMPARE(second.at(5), QStringLiteral("-1.2345"));
        QVERIFY(second.at(7).isNull());
        QCOMPARE(second.at(8), QStringLiteral("0"));

        QCOMPARE(test::mdbExport(path, QStringLiteral("tbl_vazia")).size(), 1);
    }

    void mdbSchemaSeesTheTypes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kelm.mdb"));
        writeEveryType(path, QString());
        QProcess schema;
        schema.start(QStringLiteral("mdb-schema"),
                     {path, QStringLiteral("access"), QStringLiteral("-T"), QStringLiteral("tbl_tipos")});
        QVERIFY(schema.waitForFinished());
        const QString text = QString::fromUtf8(schema.readAllStandardOutput()).simplified();
        for (const QString &expected :
             {QStringLiteral("[nome] Text (150)"), QStringLiteral("[observacao] Memo/Hyperlink"),
              QStringLiteral("[dependentes] Integer"), QStringLiteral("[regime] Byte"),
              QStringLiteral("[salario] Currency"), QStringLiteral("[desconto] Double"),
              QStringLiteral("[nascimento] DateTime"), QStringLiteral("[bloqueado] Boolean")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in ") + text));
    }

    void thePasswordIsInTheHeader()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kelm.mdb"));
        writeEveryType(path, QStringLiteral("t71qh8"));
        QVERIFY(AccessFile::open(path, QStringLiteral("t71qh8")) != nullptr);
        try {
            AccessFile::open(path, QStringLiteral("outra"));
            QFAIL("opened with a wrong password");
        } catch (const AccessFileError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("senha do banco de dados")),
                     qPrintable(error.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TstJetWriter)
#include "tst_jetwriter.moc"
