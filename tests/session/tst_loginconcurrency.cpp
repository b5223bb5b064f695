#include "db/database.h"
#include "db/dberror.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "imports/importaitensfolha.h"
#include "payroll/tdmfolha.h"
#include "scriptedinteraction.h"
#include "session/login.h"
#include "session/tdmprincipal.h"
#include "session/users.h"
#include "util/passwordcipher.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

using namespace kelm;

namespace
{

const QString writerFlag = QStringLiteral("--escritor");

// The other process: commits one audit event after another until the stop file appears
// (or a fixed number is reached), then prints how many it committed.
int runWriter(const QString &file, const QString &stopFile)
{
    int written = 0;
    try {
        TdmPrincipal dm(Database::open(file));
        for (; written < 200000 && !QFileInfo::exists(stopFile); ++written) {
            Transaction tx(dm.connection());
            dm.RegistraEvento(QStringLiteral("escrita %1;").arg(written), QStringLiteral("escritor"));
            tx.commit();
        }
    } catch (const DbError &error) {
        QTextStream(stderr) << error.message() << Qt::endl;
        QTextStream(stdout) << written << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << written << Qt::endl;
    return 0;
}

const QString mixedFlag = QStringLiteral("--misto");

// The other process of the mixed run: edits a user, duplicates sheet 1 and records an event,
// round after round, until the stop file appears; prints the rounds it completed.
int runMixedWriter(const QString &file, const QString &stopFile)
{
    int rounds = 0;
    try {
        TdmPrincipal dm(Database::open(file));
        dm.iniciarSessao(QStringLiteral("maria"), QStringLiteral("ADMINISTRADOR"));
        test::ScriptedInteraction ui;
        TdmFolha folhas(dm, ui);
        UserRegister users(dm.connection());
        for (; rounds < 5000 && !QFileInfo::exists(stopFile); ++rounds) {
            UserRecord pedro{
                QStringLiteral("pedro"), QStringLiteral("PEDRO %1").arg(rounds), QString(), false, {}};
            if (users.save(pedro, false, QStringLiteral("pedro")))
                throw DbError(QStringLiteral("usuário recusado"));
            if (!folhas.duplicar(1, [](int) { return true; }))
                throw DbError(ui.texts().join(u' '));
            Transaction tx(dm.connection());
            dm.RegistraEvento(QStringLiteral("rodada %1;").arg(rounds), QStringLiteral("escritor"));
            tx.commit();
        }
    } catch (const DbError &error) {
        QTextStream(stderr) << error.message() << Qt::endl;
        QTextStream(stdout) << rounds << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << rounds << Qt::endl;
    return 0;
}

QString cpfNumber(int n)
{
    QString digits = QStringLiteral("%1").arg(200000000 + n * 13, 9, 10, QLatin1Char('0')).right(9);
    for (int length : {9, 10}) {
        int sum = 0;
        for (int i = 0; i < length; ++i)
            sum += digits.at(i).digitValue() * (length + 1 - i);
        const int rest = (sum * 10) % 11;
        digits.append(QString::number(rest == 10 ? 0 : rest));
    }
    return digits;
}

int count(TdmPrincipal &dm, const QString &user)
{
    return SqlQuery(dm.connection(),
                    QStringLiteral("SELECT COUNT(*) FROM tbl_audit WHERE usuario_evento = :u"))
        .bind(QStringLiteral("u"), user)
        .scalar()
        .toInt();
}

} // namespace

class TestLoginConcurrency : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void refusalsWhileAnotherProcessWrites();
    void mixedWorkOfTwoProcesses();
};

// Every refused log-in shows the log-in message and writes its event although another
// process commits all the time: the refusal's write never has to upgrade an old read.
void TestLoginConcurrency::refusalsWhileAnotherProcessWrites()
{
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    SqlQuery(dm->connection(),
             QStringLiteral("INSERT INTO tbl_usuario VALUES ('maria', 'MARIA', 'USUÁRIO', 0, :s), "
                            "('pedro', 'PEDRO', 'USUÁRIO', 1, :s)"))
        .bind(QStringLiteral("s"), encipherPassword(QStringLiteral("segredo")))
        .exec();
    const QString stopFile = folder.path() + QStringLiteral("/parar");

    QProcess writer;
    writer.start(QCoreApplication::applicationFilePath(), {writerFlag, folder.databaseFile(), stopFile});
    QVERIFY(writer.waitForStarted());
    // Only start once the other process is writing.
    for (int wait = 0; wait < 600 && count(*dm, QStringLiteral("escritor")) == 0; ++wait)
        QTest::qWait(50);
    QVERIFY(count(*dm, QStringLiteral("escritor")) > 0);

    const QStringList users{QStringLiteral("maria"), QStringLiteral("pedro"), QStringLiteral("ninguem")};
    const int attempts = 600;
    QStringList unexpected;
    for (int i = 0; i < attempts; ++i) {
        const QString user = users.at(i % users.size());
        test::ScriptedInteraction ui;
        try {
            const LoginResult result = attemptLogin(*dm, user, QStringLiteral("errada"), ui);
            if (result.accepted)
                unexpected.append(QStringLiteral("aceito: ") + user);
        } catch (const DbError &error) {
            unexpected.append(error.message());
        }
        if (ui.texts() != QStringList{QStringLiteral("Nome de usuário ou senha inválidos.")})
            unexpected.append(ui.texts().join(u'|'));
    }

    QFile stop(stopFile);
    QVERIFY(stop.open(QIODevice::WriteOnly));
    stop.close();
    QVERIFY(writer.waitForFinished(120000));
    const int written = writer.readAllStandardOutput().trimmed().toInt();
    QCOMPARE(writer.exitCode(), 0);

    unexpected.removeDuplicates();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.mid(0, 5).join(u'\n')));
    QCOMPARE(SqlQuery(dm->connection(), QStringLiteral("SELECT COUNT(*) FROM tbl_audit WHERE id_evento LIKE "
                                                       "'Tentativa de Logon Mal sucedida;%'"))
                 .scalar()
                 .toInt(),
             attempts);
    // Nothing the other process committed is lost either.
    QCOMPARE(count(*dm, QStringLiteral("escritor")), written);
}

// Log-ins, an import and password changes here; user edits, sheet duplications and events
// in another process, on one file at the same time. Nobody sees "locked", nothing is lost.
void TestLoginConcurrency::mixedWorkOfTwoProcesses()
{
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    const QSqlDatabase db = dm->connection();
    constexpr int people = 40;
    QStringList rows{QStringLiteral("NOME;CPF;VALOR")};
    {
        Transaction tx(db);
        SqlQuery(db,
                 QStringLiteral("INSERT INTO tbl_usuario VALUES ('maria', 'MARIA', 'ADMINISTRADOR', 0, :s), "
                                "('pedro', 'PEDRO', 'USUÁRIO', 0, :s)"))
            .bind(QStringLiteral("s"), encipherPassword(QStringLiteral("segredo")))
            .exec();
        SqlQuery folha(
            db, QStringLiteral("INSERT INTO tbl_folha (cod_folha, nome_folha, cod_pagador, processo_folha, "
                               "dtcria_folha, dtprevpag_folha, dtliquid_folha, dtini_folha, dtfim_folha, "
                               "periodo_folha, fechada_folha, cod_projeto) VALUES (:c, 'FOLHA', 1, "
                               "'00000000000123', '2024-03-01 00:00:00', '2024-03-01 00:00:00', "
                               "'2024-03-01 00:00:00', '2024-03-01 00:00:00', '2024-03-31 00:00:00', "
                               "'Março', 0, 0)"));
        for (int codigo : {1, 2})
            folha.bind(QStringLiteral("c"), codigo).exec();
        SqlQuery pessoa(db,
                        QStringLiteral("INSERT INTO tbl_cadpessoal (cpf_cadpessoal, nome_cadpessoal, "
                                       "nomereduz_cadpessoal, cod_tipocadastro, cod_formapgto, "
                                       "numbanco_cadpessoal, agencia_cadpessoal, conta_cadpessoal, "
                                       "dacconta_cadpessoal) VALUES (:cpf, :nome, :nome, 'AUTÔNOMO', '01', "
                                       "'237', '01234', '000000056789', '7 ')"));
        SqlQuery item(
            db, QStringLiteral("INSERT INTO tbl_itemfolha (cod_folha, cpf_cadpessoal, cod_tipocadastro, "
                               "salbruto_itemfolha, cod_formapgto) VALUES (1, :cpf, 'AUTÔNOMO', "
                               "1000000, '01')"));
        for (int n = 1; n <= people; ++n) {
            const QString nome = QStringLiteral("PESSOA %1").arg(n);
            pessoa.bind({{QStringLiteral("cpf"), cpfNumber(n)}, {QStringLiteral("nome"), nome}}).exec();
            item.bind(QStringLiteral("cpf"), cpfNumber(n)).exec();
            rows.append(QStringLiteral("%1;%2;%3").arg(nome, cpfNumber(n)).arg(100 + n));
        }
        tx.commit();
    }
    const QString workbook = folder.path() + QStringLiteral("/itens.xls");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, xlwt\n"
                                 "b = xlwt.Workbook(); s = b.add_sheet('MERQ')\n"
                                 "for r, line in enumerate(sys.stdin.read().splitlines()):\n"
                                 "    for c, v in enumerate(line.split(';')):\n"
                                 "        s.write(r, c, float(v) if r and c == 2 else v)\n"
                                 "b.save(sys.argv[1])\n"),
                  workbook});
    python.write(rows.join(u'\n').toUtf8());
    python.closeWriteChannel();
    QVERIFY(python.waitForFinished(60000));
    QCOMPARE(python.exitCode(), 0);

    const QString stopFile = folder.path() + QStringLiteral("/parar");
    QProcess writer;
    writer.start(QCoreApplication::applicationFilePath(), {mixedFlag, folder.databaseFile(), stopFile});
    QVERIFY(writer.waitForStarted());
    for (int wait = 0; wait < 600 && count(*dm, QStringLiteral("escritor")) == 0; ++wait)
        QTest::qWait(50);
    QVERIFY(count(*dm, QStringLiteral("escritor")) > 0);

    QStringList unexpected;
    int refusals = 0;
    int changes = 0;
    for (int round = 0; round < 60; ++round) {
        test::ScriptedInteraction ui;
        try {
            if (attemptLogin(*dm, QStringLiteral("maria"), QStringLiteral("errada"), ui).accepted)
                unexpected << QStringLiteral("senha errada aceita");
            ++refusals;
            if (!attemptLogin(*dm, QStringLiteral("maria"), QStringLiteral("segredo"), ui).accepted)
                unexpected << QStringLiteral("senha certa recusada");
            storePassword(*dm, QStringLiteral("maria"), QStringLiteral("segredo"));
            ++changes;
            if (round == 10) {
                dm->iniciarSessao(QStringLiteral("maria"), QStringLiteral("ADMINISTRADOR"));
                TdmImportarPessoaFolhaPagamento importacao(*dm, ui, 2);
                if (!importacao.abrirPlanilha(workbook) ||
                    importacao.executar(true).situacao != ImportacaoPlanilha::Situacao::Concluida)
                    unexpected << QStringLiteral("importação: ") + ui.texts().join(u'|');
            }
        } catch (const DbError &error) {
            unexpected << error.message();
        }
        for (const auto &message : ui.texts()) {
            if (message != QStringLiteral("Nome de usuário ou senha inválidos.") &&
                !message.startsWith(QStringLiteral("PROCESSO REALIZADO COM SUCESSO! ")))
                unexpected << message;
        }
    }

    QFile stop(stopFile);
    QVERIFY(stop.open(QIODevice::WriteOnly));
    stop.close();
    QVERIFY(writer.waitForFinished(120000));
    const int rounds = writer.readAllStandardOutput().trimmed().toInt();
    const QString writerErrors = QString::fromUtf8(writer.readAllStandardError());
    QVERIFY2(writer.exitCode() == 0, qPrintable(writerErrors));
    unexpected.removeDuplicates();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.mid(0, 5).join(u'\n')));
    QCOMPARE(changes, 60);

    // Every event, copy and imported row of both processes is there.
    // Maria's events: each refused log-in and each password change here, the start and end of
    // the import, and each duplication of the other process.
    QCOMPARE(count(*dm, QStringLiteral("maria")), refusals + changes + 2 + rounds);
    QCOMPARE(count(*dm, QStringLiteral("escritor")), rounds);
    QCOMPARE(
        SqlQuery(db, QStringLiteral("SELECT COUNT(*) FROM tbl_folha WHERE cod_folha > 2")).scalar().toInt(),
        rounds);
    QCOMPARE(SqlQuery(db, QStringLiteral("SELECT COUNT(*) FROM tbl_itemfolha WHERE cod_folha > 2"))
                 .scalar()
                 .toInt(),
             rounds * people);
    QCOMPARE(SqlQuery(db, QStringLiteral("SELECT COUNT(*) FROM tbl_itemfolha WHERE cod_folha = 2"))
                 .scalar()
                 .toInt(),
             people);
    QCOMPARE(SqlQuery(db, QStringLiteral("SELECT nome_usuario FROM tbl_usuario WHERE id_usuario = 'pedro'"))
                 .scalar()
                 .toString(),
             QStringLiteral("PEDRO %1").arg(rounds - 1));
    QTextStream(stdout) << "operações concorrentes: " << 3 * 60 + 1 << " aqui, " << 3 * rounds
                        << " no outro processo" << Qt::endl;
}

void TestLoginConcurrency::initTestCase()
{
    KELM_SKIP_ON_POSTGRES("child processes open the SQLite file by its path to contend for its locks");
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QString::fromLocal8Bit(argv[1]) == writerFlag)
        return runWriter(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 4 && QString::fromLocal8Bit(argv[1]) == mixedFlag)
        return runMixedWriter(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestLoginConcurrency test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_loginconcurrency.moc"
