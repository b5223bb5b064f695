#include "session/installsettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kelm;

namespace
{

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// kelm.ini is edited by hand too: the backup window's second folder changes its own line only.
class TestInstallSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondFolderIsWrittenInPlace_data();
    void secondFolderIsWrittenInPlace();
    void awkwardFolderNamesReadBackUnchanged_data();
    void awkwardFolderNamesReadBackUnchanged();
};

void TestInstallSettings::secondFolderIsWrittenInPlace_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("no file") << QByteArray() << QByteArray("[backup]\nsegunda_pasta=\"/mnt/usb\"\n");
    QTest::newRow("other sections and comments kept")
        << QByteArray("; servidor do RH\n[rh]\nsenha=\"a,b;c\"\n")
        << QByteArray("; servidor do RH\n[rh]\nsenha=\"a,b;c\"\n\n[backup]\nsegunda_pasta=\"/mnt/usb\"\n");
    QTest::newRow("key replaced, CR LF kept")
        << QByteArray("[backup]\r\n; onde\r\nsegunda_pasta=/antiga\r\n\r\n[rh]\r\nporta=1433\r\n")
        << QByteArray("[backup]\r\n; onde\r\nsegunda_pasta=\"/mnt/usb\"\r\n\r\n[rh]\r\nporta=1433\r\n");
    QTest::newRow("key added to its section")
        << QByteArray("[backup]\noutra=1\n\n[rh]\nporta=1433\n")
        << QByteArray("[backup]\noutra=1\nsegunda_pasta=\"/mnt/usb\"\n\n[rh]\nporta=1433\n");
}

void TestInstallSettings::secondFolderIsWrittenInPlace()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QTemporaryDir folder;
    if (!before.isEmpty())
        writeAll(InstallSettings::fileName(folder.path()), before);
    InstallSettings::writeSegundaPastaBackup(folder.path(), QStringLiteral("/mnt/usb"));
    QCOMPARE(readAll(InstallSettings::fileName(folder.path())), after);
    QCOMPARE(InstallSettings::read(folder.path()).backup.segundaPasta, QStringLiteral("/mnt/usb"));
}

void TestInstallSettings::awkwardFolderNamesReadBackUnchanged_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("windows share") << QStringLiteral("\\\\servidor\\cópias\\KELM");
    QTest::newRow("commas, semicolons, quotes")
        << QStringLiteral("/mnt/Backup, setor; \"financeiro\" = 2026");
    QTest::newRow("accents and blanks") << QStringLiteral("/media/joão/PEN DRIVE Ação");
    QTest::newRow("cleared") << QString();
}

void TestInstallSettings::awkwardFolderNamesReadBackUnchanged()
{
    QFETCH(QString, folder);
    QTemporaryDir data;
    InstallSettings::writeSegundaPastaBackup(data.path(), QStringLiteral("/antes"));
    InstallSettings::writeSegundaPastaBackup(data.path(), folder);
    QCOMPARE(InstallSettings::read(data.path()).backup.segundaPasta, folder);
}

QTEST_GUILESS_MAIN(TestInstallSettings)
#include "tst_installsettings.moc"
