#include "session/ui/tfrmsenhabanco.h"
#include "testdatabase.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

using namespace kelm;

class TestSenhaBancoWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answers_data();
    void answers();
    void opensTheServerWithThePasswordTyped_data();
    void opensTheServerWithThePasswordTyped();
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

namespace
{

// The account of the test server that must give its password (scripts/pg-test-server.sh).
const QString contaComSenha = QStringLiteral("kelm_com_senha");
const QString senhaCerta = QStringLiteral("s3gr€do, certo");

} // namespace

void TestSenhaBancoWindow::opensTheServerWithThePasswordTyped_data()
{
    QTest::addColumn<QStringList>("typed"); // one answer per window shown; null: "Cancelar"
    QTest::addColumn<bool>("opened");
    QTest::newRow("right password") << QStringList{senhaCerta} << true;
    QTest::newRow("wrong, then right") << QStringList{QStringLiteral("errada"), senhaCerta} << true;
    QTest::newRow("wrong, then Cancelar") << QStringList{QStringLiteral("errada"), QString()} << false;
    QTest::newRow("Cancelar at once") << QStringList{QString()} << false;
}

// The real server, an account it asks a password of: the window comes up until the server takes
// the password, saying why each time, or until the person gives up.
void TestSenhaBancoWindow::opensTheServerWithThePasswordTyped()
{
    QFETCH(QStringList, typed);
    QFETCH(bool, opened);

    // No password from the environment or a password file of this machine.
    qunsetenv("PGPASSWORD");
    qputenv("PGPASSFILE", QByteArrayLiteral("/nonexistent/kelm-pgpass"));

    const test::PgTestDatabase server(test::PgTestDatabase::Contents::Filled);
    server.queryColumn(
        QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '%1') THEN "
                       "CREATE ROLE %1 LOGIN; END IF; END $$")
            .arg(contaComSenha));
    server.queryColumn(QStringLiteral("ALTER ROLE %1 PASSWORD '%2'").arg(contaComSenha, senhaCerta));
    server.queryColumn(QStringLiteral("GRANT pg_read_all_data, pg_write_all_data TO %1").arg(contaComSenha));
    server.queryColumn(QStringLiteral("SELECT 1")); // the grants are in place before the log-in

    DatabaseLocation location = server.location();
    location.user = contaComSenha;
    const QString where = QStringLiteral("%1:%2/%3").arg(location.host).arg(location.port).arg(location.name);
    QStringList reasons;
    qsizetype answered = 0;
    // Answers each window as it comes up; a window beyond the answers given is cancelled.
    QTimer person;
    person.setInterval(10);
    connect(&person, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<TfrmSenhaBanco *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        reasons.append(dialog->findChild<QLabel *>(QStringLiteral("motivo"))->text());
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("usuario"))->text(), contaComSenha);
        const QString text = answered < typed.size() ? typed.at(answered) : QString();
        ++answered;
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        if (text.isNull()) {
            buttons->button(QDialogButtonBox::Cancel)->click();
        } else {
            dialog->findChild<QLineEdit *>(QStringLiteral("senha"))->insert(text);
            buttons->button(QDialogButtonBox::Ok)->click();
        }
    });
    person.start();
    const std::unique_ptr<Database> database = openAskingPassword(location, nullptr);

    QCOMPARE(answered, typed.size());
    QCOMPARE(database != nullptr, opened);
    QStringList expected{QStringLiteral("O servidor %1 pede a senha do usuário \"%2\".").arg(where, contaComSenha)};
    for (qsizetype i = 1; i < typed.size(); ++i)
        expected.append(QStringLiteral("O servidor %1 recusou a senha do usuário \"%2\".").arg(where, contaComSenha));
    QCOMPARE(reasons, expected);
    if (database) {
        QSqlQuery query(database->connection());
        QVERIFY(query.exec(QStringLiteral("SELECT current_user")) && query.next());
        QCOMPARE(query.value(0).toString(), contaComSenha);
    }
}

QTEST_MAIN(TestSenhaBancoWindow)
#include "tst_senhabancowindow.moc"
