#include "db/dberror.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "scriptedinteraction.h"
#include "session/users.h"
#include "util/passwordcipher.h"

#include <QTest>

using namespace kelm;

class TestUsers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void recordChecks_data();
    void recordChecks();
    void newUserGetsDefaults();
    void editingKeepsThePassword();
    void duplicateIdIgnoringCaseIsRefused();
    void administratorIsProtected_data();
    void administratorIsProtected();
    void resetPasswordStoresTheEmptyForm();

private:
    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;
};

void TestUsers::init()
{
    m_dm.reset();
    m_folder = std::make_unique<test::TempDataFolder>();
    m_dm = m_folder->createDatabase();
}

void TestUsers::recordChecks_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    const QString idLength = QStringLiteral("O ID de Usuário deve ter entre 5 e 25 caracteres.");
    QTest::newRow("four characters") << QStringLiteral("ana1") << QStringLiteral("ANA") << CampoUsuario
                                     << idLength;
    QTest::newRow("id first even with empty name")
        << QStringLiteral("ana") << QString() << CampoUsuario << idLength;
    QTest::newRow("empty name") << QStringLiteral("anabel") << QString() << CampoNomeCompleto
                                << QStringLiteral("Forneça o Nome do Usuario.");
    QTest::newRow("five characters") << QStringLiteral("ana12") << QStringLiteral("ANA") << QString()
                                     << QString();
    QTest::newRow("twenty-six characters")
        << QStringLiteral("abcdefghijklmnopqrstuvwxyz") << QStringLiteral("ANA") << CampoUsuario << idLength;
}

void TestUsers::recordChecks()
{
    QFETCH(QString, id);
    QFETCH(QString, nome);
    QFETCH(QString, field);
    QFETCH(QString, message);
    UserRegister users(m_dm->connection());
    UserRecord record{id, nome, {}, {}, {}};
    const auto error = users.save(record, true);
    const int stored = users.list().size();
    if (message.isEmpty()) {
        QVERIFY(!error);
        QCOMPARE(stored, 2);
    } else {
        QCOMPARE(error, (FieldError{field, message}));
        QCOMPARE(stored, 1);
        QCOMPARE(record.id, id); // the input stays as typed
    }
}

void TestUsers::newUserGetsDefaults()
{
    UserRegister users(m_dm->connection());
    UserRecord record{QStringLiteral("carla"), QStringLiteral("CARLA"), {}, {}, {}};
    QVERIFY(!users.save(record, true));
    const auto all = users.list();
    const auto carla = std::find_if(all.begin(), all.end(),
                                    [](const UserRecord &u) { return u.id == QStringLiteral("carla"); });
    QVERIFY(carla != all.end());
    QCOMPARE(carla->nivel, QStringLiteral("USUÁRIO"));
    QCOMPARE(carla->bloqueado, std::optional<bool>(false));
    QCOMPARE(carla->senha, QStringLiteral("woOJ7ibDiM8="));
}

void TestUsers::editingKeepsThePassword()
{
    UserRegister users(m_dm->connection());
    UserRecord record{QStringLiteral("carla"), QStringLiteral("CARLA"), {}, {}, {}};
    QVERIFY(!users.save(record, true));
    execSql(m_dm->connection(),
            QStringLiteral("UPDATE tbl_usuario SET senha_usuario = 'X' WHERE id_usuario = 'carla'"));
    UserRecord edited{
        QStringLiteral("carla2"), QStringLiteral("CARLA SOUZA"), QStringLiteral("ADMINISTRADOR"), true, {}};
    QVERIFY(!users.save(edited, false, QStringLiteral("carla")));
    const auto all = users.list();
    const auto carla = std::find_if(all.begin(), all.end(),
                                    [](const UserRecord &u) { return u.id == QStringLiteral("carla2"); });
    QVERIFY(carla != all.end());
    QCOMPARE(carla->senha, QStringLiteral("X"));
    QCOMPARE(carla->bloqueado, std::optional<bool>(true));
    QCOMPARE(carla->nivel, QStringLiteral("ADMINISTRADOR"));
}

void TestUsers::duplicateIdIgnoringCaseIsRefused()
{
    UserRegister users(m_dm->connection());
    UserRecord record{QStringLiteral("administrador"), QStringLiteral("OUTRO"), {}, {}, {}};
    QCOMPARE(users.save(record, true),
             (FieldError{CampoUsuario, QStringLiteral("Já existe um usuário com este ID.")}));
    QCOMPARE(users.list().size(), 1);
}

void TestUsers::administratorIsProtected_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("exact name") << QStringLiteral("ADMINISTRADOR")
                                << QStringList{
                                       QStringLiteral("Você não pode editar o usuário ADMINISTRADOR."),
                                       QStringLiteral("Você não pode excluir o usuário ADMINISTRADOR.")};
    QTest::newRow("other case is another user") << QStringLiteral("administrador") << QStringList();
}

void TestUsers::administratorIsProtected()
{
    QFETCH(QString, id);
    QFETCH(QStringList, messages);
    test::ScriptedInteraction ui;
    QCOMPARE(UserRegister::mayEdit(id, ui), messages.isEmpty());
    QCOMPARE(UserRegister::mayDelete(id, ui), messages.isEmpty());
    QCOMPARE(ui.texts(), messages);
}

void TestUsers::resetPasswordStoresTheEmptyForm()
{
    UserRegister users(m_dm->connection());
    execSql(m_dm->connection(), QStringLiteral("UPDATE tbl_usuario SET senha_usuario = 'X'"));
    users.resetPassword(QStringLiteral("administrador"));
    QCOMPARE(users.list().first().senha, encipherPassword(QString()));
    QVERIFY_THROWS_EXCEPTION(DbError, users.resetPassword(QStringLiteral("ninguem")));
}

QTEST_GUILESS_MAIN(TestUsers)
#include "tst_users.moc"
