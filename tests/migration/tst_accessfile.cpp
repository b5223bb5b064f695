// The Access reader on files written by Access itself (the mdbtools test data), compared
// value by value with mdbtools' own mdb-export.
#include "mdbexport.h"
#include "migration/accesserror.h"
#include "migration/accessfile.h"
#include "migration/jetheader.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kelm;

namespace
{

QString fixture(const QString &name)
{
    return QStringLiteral(KELM_MIGRATION_FIXTURES "/") + name;
}

// How mdb-export writes a value; null as a null string.
QString asExported(const JetValue &value)
{
    if (value.isNull)
        return QString();
    switch (value.type) {
    case JetType::YesNo:
    case JetType::Byte:
    case JetType::Short:
    case JetType::Long:
        return QString::number(value.integer);
    case JetType::Currency: {
        const qint64 magnitude = value.integer < 0 ? -value.integer : value.integer;
        return QStringLiteral("%1%2.%3")
            .arg(value.integer < 0 ? QStringLiteral("-") : QString())
            .arg(magnitude / 10000)
            .arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
    }
    case JetType::DateTime:
        return value.dateTime.toStorageText();
    default:
        return value.text;
    }
}

bool comparable(JetType type)
{
    return type != JetType::Single && type != JetType::Double && type != JetType::OleObject &&
           type != JetType::Binary && type != JetType::Other;
}

QByteArray sha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TstAccessFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsTheUserTablesWithTheirAccents()
    {
        const auto file = AccessFile::open(fixture(QStringLiteral("nwind.mdb")), QString());
        QCOMPARE(file->jetVersion(), 3);
        const QStringList tables = file->tableNames();
        QVERIFY(tables.contains(QStringLiteral("Umsätze")));
        QVERIFY(tables.contains(QStringLiteral("Products")));
        for (const QString &table : tables)
            QVERIFY2(!table.startsWith(QStringLiteral("MSys")), qPrintable(table));
    }

    void readsTheColumnTypes()
    {
        const auto file = AccessFile::open(fixture(QStringLiteral("nwind.mdb")), QString());
        const QList<JetColumn> columns = file->columns(QStringLiteral("Products"));
        QCOMPARE(columns.size(), 10);
        const QList<QPair<QString, JetType>> expected = {
            {QStringLiteral("ProductID"), JetType::Long},
            {QStringLiteral("ProductName"), JetType::Text},
            {QStringLiteral("SupplierID"), JetType::Long},
            {QStringLiteral("CategoryID"), JetType::Long},
            {QStringLiteral("QuantityPerUnit"), JetType::Text},
            {QStringLiteral("UnitPrice"), JetType::Currency},
            {QStringLiteral("UnitsInStock"), JetType::Short},
            {QStringLiteral("UnitsOnOrder"), JetType::Short},
            {QStringLiteral("ReorderLevel"), JetType::Short},
            {QStringLiteral("Discontinued"), JetType::YesNo},
        };
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(columns.at(i).name, expected.at(i).first);
            QCOMPARE(columns.at(i).type, expected.at(i).second);
        }
        const QList<JetColumn> employees = file->columns(QStringLiteral("Employees"));
        QCOMPARE(employees.at(5).type, JetType::DateTime);
        QCOMPARE(employees.at(15).type, JetType::Memo);
    }

    void everyValueAgreesWithMdbExport_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::newRow("Jet 3 currency, short, yes/no") << "nwind.mdb"
                                                       << "Products";
        QTest::newRow("Jet 3 dates and accents") << "nwind.mdb"
                                                 << "Orders";
        QTest::newRow("Jet 3 table with an accented name") << "nwind.mdb"
                                                           << "Umsätze";
        QTest::newRow("Jet 3 accents in text") << "nwind.mdb"
                                               << "Customers";
        QTest::newRow("Jet 3 memo") << "nwind.mdb"
                                    << "Employees";
        QTest::newRow("Jet 4 text and memo") << "DateTestDatabase.mdb"
                                             << "DateTest";
        QTest::newRow("Access 2007 currency") << "ASampleDatabase.accdb"
                                              << "Asset Items";
    }

    void everyValueAgreesWithMdbExport()
    {
        QFETCH(QString, file);
        QFETCH(QString, table);
        const QString path = fixture(file);
        const QList<QStringList> exported = test::mdbExport(path, table);
        QVERIFY(exported.size() > 1);

        const auto access = AccessFile::open(path, QString());
        auto reader = access->readTable(table);
        QCOMPARE(reader->columns().size(), exported.first().size());
        QList<JetValue> row;
        int index = 0;
        while (reader->next(row)) {
            ++index;
            QVERIFY(index < exported.size());
            const QStringList &expected = exported.at(index);
            for (qsizetype c = 0; c < row.size(); ++c) {
                const JetType type = reader->columns().at(c).type;
                if (!comparable(type))
                    continue;
                // mdbtools' own date conversion gives up before 1900; those rows are
                // checked by hand below.
                if (type == JetType::DateTime && expected.at(c).contains(QStringLiteral("-00 ")))
                    continue;
                QVERIFY2(asExported(row.at(c)) == expected.at(c),
                         qPrintable(
                             QStringLiteral("row %1 column %2: %3 against %4")
                                 .arg(index)
                                 .arg(reader->columns().at(c).name, asExported(row.at(c)), expected.at(c))));
            }
        }
        QCOMPARE(index, exported.size() - 1);
        QCOMPARE(reader->expectedRows(), index);
    }

    void keepsEveryDigitOfCurrency()
    {
        const auto file = AccessFile::open(fixture(QStringLiteral("nwind.mdb")), QString());
        auto reader = file->readTable(QStringLiteral("Products"));
        QList<JetValue> row;
        QVERIFY(reader->next(row));
        QCOMPARE(row.at(5).type, JetType::Currency);
        QCOMPARE(row.at(5).integer, Q_INT64_C(180000)); // Chai, 18.0000
        QCOMPARE(row.at(9).integer, 0);                 // not discontinued
    }

    void readsAccentedLetters()
    {
        const auto file = AccessFile::open(fixture(QStringLiteral("nwind.mdb")), QString());
        auto reader = file->readTable(QStringLiteral("Umsätze"));
        QList<JetValue> row;
        QVERIFY(reader->next(row));
        QCOMPARE(row.at(9).text, QStringLiteral("Carrera 52 con Ave. Bolívar #65-98 Llano Largo"));
    }

    void convertsJetDatesToTheSecond_data()
    {
        QTest::addColumn<double>("days");
        QTest::addColumn<QString>("expected");
        // Days since 1899-12-30, worked by hand.
        QTest::newRow("the origin") << 0.0 << "1899-12-30 00:00:00";
        QTest::newRow("noon of 2000-01-01") << 36526.5 << "2000-01-01 12:00:00";
        QTest::newRow("one second") << 1.0 / 86400.0 << "1899-12-30 00:00:01";
        QTest::newRow("last second of a day") << 44532.0 + 86399.0 / 86400.0 << "2021-12-02 23:59:59";
        QTest::newRow("half a second before midnight")
            << 44532.0 + 86399.6 / 86400.0 << "2021-12-03 00:00:00";
        QTest::newRow("before 1899, time forwards") << -1.25 << "1899-12-29 06:00:00";
        QTest::newRow("year 1000") << -328716.0 << "1000-01-01 00:00:00";
        QTest::newRow("year 9999") << 2958465.0 + 86399.0 / 86400.0 << "9999-12-31 23:59:59";
    }

    void convertsJetDatesToTheSecond()
    {
        QFETCH(double, days);
        QFETCH(QString, expected);
        QCOMPARE(jetDateTimeFromDays(days).toStorageText(), expected);
    }

    void everySecondOfADayComesBackExact()
    {
        // As Access writes a time: the nearest double to day + seconds / 86400.
        for (int second = 0; second < 86400; ++second) {
            const JetDateTime value = jetDateTimeFromDays(40000.0 + second / 86400.0);
            if (value.date != QDate(2009, 7, 6) || value.time != QTime(0, 0).addSecs(second))
                QFAIL(qPrintable(
                    QStringLiteral("second %1 read as %2").arg(second).arg(value.toStorageText())));
        }
    }

    void readsDatesBeforeNineteenHundredAndAfter()
    {
        // The rows say what their dates are ("Year 9999", "Pre-1900 years", "Pre-1000 years").
        const auto file = AccessFile::open(fixture(QStringLiteral("DateTestDatabase.mdb")), QString());
        auto reader = file->readTable(QStringLiteral("DateTest"));
        QList<JetValue> row;
        QStringList seen;
        while (reader->next(row))
            seen.append(QStringLiteral("%1 %2 %3")
                            .arg(row.at(1).dateTime.toStorageText(), row.at(2).dateTime.toStorageText(),
                                 row.at(4).text));
        QCOMPARE(seen.at(1), QStringLiteral("9999-01-01 00:00:00 9999-01-01 00:00:00 Year 9999"));
        QCOMPARE(seen.at(2), QStringLiteral("1898-01-01 00:00:00 1899-01-01 00:00:00 Pre-1900 years"));
        QCOMPARE(seen.at(3), QStringLiteral("0632-01-01 00:00:00 0633-01-01 00:00:00 Pre-1000 years"));
    }

    void refusesWhatIsNotAccess_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("text") << QByteArray("CPF;NOME\n123;JOSÉ\n") << "não é um banco de dados do Access";
        QTest::newRow("SQLite") << QByteArray("SQLite format 3\0", 16).append(QByteArray(4080, '\0'))
                                << "não é um banco de dados do Access";
        QTest::newRow("empty") << QByteArray() << "não é um banco de dados do Access";
    }

    void refusesWhatIsNotAccess()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kelm.mdb"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        try {
            AccessFile::open(path, QStringLiteral("t71qh8"));
            QFAIL("opened");
        } catch (const AccessFileError &error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
        QCOMPARE(QFile(path).size(), bytes.size());
    }

    void refusesADamagedCopy()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cortado.mdb"));
        QFile original(fixture(QStringLiteral("nwind.mdb")));
        QVERIFY(original.open(QIODevice::ReadOnly));
        QFile cut(path);
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(original.read(original.size() / 2)); // half of the file, as a broken copy leaves it
        cut.close();
        const QByteArray before = sha256(path);
        try {
            const auto file = AccessFile::open(path, QString());
            for (const QString &table : file->tableNames()) {
                auto reader = file->readTable(table);
                QList<JetValue> row;
                while (reader->next(row)) {
                }
            }
            QFAIL("every table was read");
        } catch (const AccessFileError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("está danificado")),
                     qPrintable(error.message()));
        }
        QCOMPARE(sha256(path), before);
    }

    void refusesEncodedPages()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("codificado.mdb"));
        QVERIFY(QFile::copy(fixture(QStringLiteral("DateTestDatabase.mdb")), path));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray page = file.read(4096);
        // The key of encoded pages sits in the masked part of the first page.
        QByteArray clear = jetHeaderMask(page.mid(kJetMaskedStart, jetMaskedLength(4)));
        clear[0x3e - kJetMaskedStart] = 0x11;
        page.replace(kJetMaskedStart, jetMaskedLength(4), jetHeaderMask(clear));
        file.seek(0);
        file.write(page);
        file.close();
        try {
            AccessFile::open(path, QString());
            QFAIL("opened");
        } catch (const AccessFileError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("está codificado")),
                     qPrintable(error.message()));
        }
    }

    void theFileIsOnlyRead()
    {
        const QString path = fixture(QStringLiteral("nwind.mdb"));
        const QByteArray before = sha256(path);
        {
            const auto file = AccessFile::open(path, QString());
            for (const QString &table : file->tableNames()) {
                auto reader = file->readTable(table);
                QList<JetValue> row;
                while (reader->next(row)) {
                }
            }
        }
        QCOMPARE(sha256(path), before);
    }
};

QTEST_GUILESS_MAIN(TstAccessFile)
#include "tst_accessfile.moc"
