#include "session/ui/tfrmsenhabanco.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kelm;

class TestSenhaBancoWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answers_data();
    void answers();
};

void TestSenhaBancoWindow::answers_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected"); // null: cancelled
    QTest::newRow("OK gives what was typed")
        << true << QStringLiteral("s3nha, com; vírgula") << QStringLiteral("s3nha, com; vírgula");
    QTest::newRow("Cancelar gives nothing") << false << QStringLiteral("segredo") << QString();
}

void TestSenhaBancoWindow::answers()
{
    QFETCH(bool, accept);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    const QString reason = QStringLiteral("O servidor db:5432/kelm pede a senha do usuário \"financas\".");
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TfrmSenhaBanco *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        seen = true;
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("motivo"))->text(), reason);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("usuario"))->text(), QStringLiteral("financas"));
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("senha"));
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        field->insert(typed);
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    const std::optional<QString> password = askDatabasePassword(reason, QStringLiteral("financas"), nullptr);
    QVERIFY(seen);
    QCOMPARE(password.has_value(), !expected.isNull());
    if (password)
        QCOMPARE(*password, expected);
}

QTEST_MAIN(TestSenhaBancoWindow)
#include "tst_senhabancowindow.moc"
