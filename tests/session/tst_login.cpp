#include "db/sqlquery.h"
#include "fixtures.h"
#include "scriptedinteraction.h"
#include "session/accesspolicy.h"
#include "session/login.h"
#include "session/tdmprincipal.h"
#include "util/passwordcipher.h"

#include <QTest>

using namespace kelm;

class TestLogin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void attempt_data();
    void attempt();
    void newPasswordChecks_data();
    void newPasswordChecks();
    void storedPasswordIsUsedAtNextLogin();
    void storingForUnknownUserFails();
    void accessLevels_data();
    void accessLevels();

private:
    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;
};

void TestLogin::init()
{
    m_dm.reset();
    m_folder = std::make_unique<test::TempDataFolder>();
    m_dm = m_folder->createDatabase();
    SqlQuery(m_dm->connection(),
             QStringLiteral("INSERT INTO tbl_usuario VALUES ('maria', 'MARIA', 'USUÁRIO', 0, :s), "
                            "('pedro', 'PEDRO', 'USUÁRIO', 1, :s), ('joão', 'JOÃO', NULL, NULL, :s)"))
        .bind(QStringLiteral("s"), encipherPassword(QStringLiteral("segredo")))
        .exec();
}

void TestLogin::attempt_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("emptyPassword");
    QTest::addColumn<QStringList>("events");

    const QString refused = QStringLiteral("Tentativa de Logon Mal sucedida; Usuário: ");
    QTest::newRow("administrator typed in lower case")
        << QStringLiteral("administrador") << QString() << true << QStringLiteral("ADMINISTRADOR") << true
        << QStringList();
    QTest::newRow("user name trimmed") << QStringLiteral("  maria ") << QStringLiteral("segredo") << true
                                       << QStringLiteral("USUÁRIO") << false << QStringList();
    QTest::newRow("password trimmed") << QStringLiteral("maria") << QStringLiteral(" segredo  ") << true
                                      << QStringLiteral("USUÁRIO") << false << QStringList();
    QTest::newRow("accented name any case, null block")
        << QStringLiteral("JOÃO") << QStringLiteral("segredo") << true << QString() << false << QStringList();
    QTest::newRow("unknown user") << QStringLiteral("zeca") << QStringLiteral("segredo") << false << QString()
                                  << false
                                  << QStringList{QStringLiteral("zeca | ") + refused +
                                                 QStringLiteral("zeca")};
    QTest::newRow("empty user") << QStringLiteral("   ") << QStringLiteral("x") << false << QString() << false
                                << QStringList{QStringLiteral("Não identificado | ") + refused +
                                               QStringLiteral("Não identificado")};
    QTest::newRow("blocked user, right password")
        << QStringLiteral("pedro") << QStringLiteral("segredo") << false << QString() << false
        << QStringList{QStringLiteral("pedro | ") + refused + QStringLiteral("pedro")};
    QTest::newRow("wrong password") << QStringLiteral("maria") << QStringLiteral("Segredo") << false
                                    << QString() << false
                                    << QStringList{QStringLiteral("maria | ") + refused +
                                                   QStringLiteral("maria")};
    QTest::newRow("password prefix is not the password")
        << QStringLiteral("maria") << QStringLiteral("segred") << false << QString() << false
        << QStringList{QStringLiteral("maria | ") + refused + QStringLiteral("maria")};
}

void TestLogin::attempt()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    QFETCH(QString, level);
    QFETCH(bool, emptyPassword);
    QFETCH(QStringList, events);

    test::ScriptedInteraction ui;
    const LoginResult result = attemptLogin(*m_dm, user, password, ui);
    QCOMPARE(result.accepted, accepted);
    QCOMPARE(result.accessLevel, level);
    if (accepted) {
        QCOMPARE(result.emptyPassword, emptyPassword);
        QCOMPARE(ui.messages, QList<test::ScriptedInteraction::Message>());
    } else {
        // One message for every refusal, so it never tells which check failed.
        QCOMPARE(ui.messages,
                 (QList<test::ScriptedInteraction::Message>{
                     {QStringLiteral("error"), QStringLiteral("Nome de usuário ou senha inválidos.")}}));
    }
    QCOMPARE(test::auditRows(*m_dm), events);
}

void TestLogin::newPasswordChecks_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("message");
    const QString tooShort = QStringLiteral(
        "A senha deve ter entre 5 e 25 caracteres e não pode começar ou terminar com espaços.");
    const QString differ = QStringLiteral("A segunda senha não confere com a primeira.");
    QTest::newRow("five letters with blanks around")
        << QStringLiteral("  senha  ") << QStringLiteral("  senha  ") << QString();
    QTest::newRow("four letters") << QStringLiteral("abcd") << QStringLiteral("abcd") << tooShort;
    QTest::newRow("four letters padded to five")
        << QStringLiteral("abcd ") << QStringLiteral("abcd ") << tooShort;
    QTest::newRow("second with trailing blank")
        << QStringLiteral("senha") << QStringLiteral("senha ") << differ;
    QTest::newRow("different and short: difference first")
        << QStringLiteral("ab") << QStringLiteral("cd") << differ;
    QTest::newRow("twenty-five") << QStringLiteral("abcdefghijklmnopqrstuvwxy")
                                 << QStringLiteral("abcdefghijklmnopqrstuvwxy") << QString();
}

void TestLogin::newPasswordChecks()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, message);
    const auto error = validateNewPassword(first, second);
    if (message.isEmpty()) {
        QVERIFY(!error);
    } else {
        QVERIFY(error);
        QCOMPARE(error->message, message);
        QCOMPARE(error->field, CampoRedigiteSenha);
    }
}

void TestLogin::storedPasswordIsUsedAtNextLogin()
{
    test::ScriptedInteraction ui;
    storePassword(*m_dm, QStringLiteral("administrador"), QStringLiteral("  senha  "));
    QVERIFY(!attemptLogin(*m_dm, QStringLiteral("administrador"), QString(), ui).accepted);
    const LoginResult result =
        attemptLogin(*m_dm, QStringLiteral("administrador"), QStringLiteral("senha"), ui);
    QVERIFY(result.accepted);
    QVERIFY(!result.emptyPassword);
}

void TestLogin::storingForUnknownUserFails()
{
    QVERIFY_THROWS_EXCEPTION(DbError,
                             storePassword(*m_dm, QStringLiteral("ninguem"), QStringLiteral("senha")));
}

void TestLogin::accessLevels_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("message");
    QTest::newRow("administrator") << QStringLiteral("ADMINISTRADOR") << int(GuardedOperation::ExcluirFolha)
                                   << QString();
    QTest::newRow("level compared exactly")
        << QStringLiteral("Administrador") << int(GuardedOperation::GerenciarUsuarios)
        << QStringLiteral("Você não tem permissões para Gerenciar Usuários.");
    QTest::newRow("history") << QStringLiteral("USUÁRIO") << int(GuardedOperation::HistoricoOperacoes)
                             << QStringLiteral(
                                    "Você não tem permissões para visualizar o Histórico de Operações.");
    QTest::newRow("sector") << QStringLiteral("USUÁRIO") << int(GuardedOperation::Setor)
                            << QStringLiteral("Você não tem permissões as Informações do Setor.");
    QTest::newRow("delete sheet") << QStringLiteral("USUÁRIO") << int(GuardedOperation::ExcluirFolha)
                                  << QStringLiteral(
                                         "Você não tem permissões para Excluir Folhas de Pagamento.");
    QTest::newRow("reopen sheet") << QString() << int(GuardedOperation::AbrirFolha)
                                  << QStringLiteral(
                                         "Você não tem permissões para Abrir uma Folha de Pagamento.");
    QTest::newRow("closed sheet")
        << QStringLiteral("USUÁRIO") << int(GuardedOperation::AlterarFolhaFechada)
        << QStringLiteral("Somente um administrador pode alterar a data de pagamento de uma folha.");
}

void TestLogin::accessLevels()
{
    QFETCH(QString, level);
    QFETCH(int, operation);
    QFETCH(QString, message);
    test::ScriptedInteraction ui;
    QCOMPARE(checkAccess(level, GuardedOperation(operation), ui), message.isEmpty());
    QCOMPARE(ui.texts(), message.isEmpty() ? QStringList() : QStringList{message});
}

QTEST_GUILESS_MAIN(TestLogin)
#include "tst_login.moc"
