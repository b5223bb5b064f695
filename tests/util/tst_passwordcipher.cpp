#include "util/passwordcipher.h"

#include <QTest>

using namespace kelm;

class TestPasswordCipher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keyAndMask();
    void storedForm_data();
    void storedForm();
    void storedLength_data();
    void storedLength();
};

void TestPasswordCipher::keyAndMask()
{
    QCOMPARE(legacyKey().toHex().toUpper(), QByteArray("873CFDBF416FAA0210B3A36E3AB64757"));
    const std::array<quint8, 8> expected{0xC2, 0x83, 0x89, 0xEE, 0x26, 0xC3, 0x88, 0xCF};
    QCOMPARE(legacyBlockMask(), expected);
}

void TestPasswordCipher::storedForm_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty") << QString() << QStringLiteral("woOJ7ibDiM8=");
    QTest::newRow("admin") << QStringLiteral("admin") << QStringLiteral("o+fkh0jDiMo=");
    QTest::newRow("eight characters make two blocks")
        << QStringLiteral("abcdefgh") << QStringLiteral("o+HqikOl76fCg4nuJsOIzw==");
    QTest::newRow("blanks around are trimmed")
        << QStringLiteral("  admin  ") << QStringLiteral("o+fkh0jDiMo=");
    QTest::newRow("blanks only is the empty password")
        << QStringLiteral("   ") << QStringLiteral("woOJ7ibDiM8=");
}

void TestPasswordCipher::storedForm()
{
    QFETCH(QString, password);
    QFETCH(QString, stored);
    QCOMPARE(encipherPassword(password), stored);
}

void TestPasswordCipher::storedLength_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("length");
    QTest::newRow("empty") << QString() << 12;
    QTest::newRow("7 characters") << QStringLiteral("abcdefg") << 12;
    QTest::newRow("25 characters") << QStringLiteral("abcdefghijklmnopqrstuvwxy") << 44;
    QTest::newRow("latin-1 letters are one byte") << QStringLiteral("açãoéíó") << 12;
}

void TestPasswordCipher::storedLength()
{
    QFETCH(QString, password);
    QFETCH(int, length);
    QCOMPARE(encipherPassword(password).size(), length);
}

QTEST_APPLESS_MAIN(TestPasswordCipher)
#include "tst_passwordcipher.moc"
