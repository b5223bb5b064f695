// The audit trail of the registers: every insert, change and deletion of a person, payer,
// function, project and user, and every password change, names its record and is written in
// the same transaction as the change.
#include "db/dberror.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "hr/hrdirectory.h"
#include "registers/tdmcadpessoal.h"
#include "registers/tdmfuncao.h"
#include "registers/tdmpagador.h"
#include "registers/tdmprojeto.h"
#include "scriptedinteraction.h"
#include "session/login.h"
#include "session/sessionaudit.h"
#include "session/tdmprincipal.h"
#include "session/users.h"
#include "tst_cadpessoal_dados.h"

#include <QTest>
#include <functional>

using namespace kelm;

namespace
{

Pagador pagador()
{
    Pagador p;
    p.cnpj = QStringLiteral("12.ABC.345/01DE-35");
    p.identificacao = QStringLiteral("FUNDO ESTADUAL");
    p.nome = QStringLiteral("FUNDO ESTADUAL DE SAUDE");
    p.endereco = QStringLiteral("RUA DA ASSEMBLEIA");
    p.cidade = QStringLiteral("RIO DE JANEIRO");
    p.uf = QStringLiteral("RJ");
    p.cep = QStringLiteral("20011-000");
    p.banco = QStringLiteral("029");
    p.nomeBanco = QStringLiteral("BANERJ");
    p.agencia = QStringLiteral("123");
    p.conta = QStringLiteral("4567");
    p.dac = QStringLiteral("8");
    return p;
}

// "usuario | evento", oldest first.
QStringList events(TdmPrincipal &dm)
{
    SqlQuery query(dm.connection(),
                   QStringLiteral("SELECT usuario_evento, id_evento FROM tbl_audit ORDER BY rowid"));
    query.exec();
    QStringList all;
    while (query.next())
        all.append(query.value(0).toString() + QStringLiteral(" | ") + query.value(1).toString());
    return all;
}

using Action = std::function<void(TdmPrincipal &)>;

struct Case {
    const char *name;
    Action action;
    QStringList expected; // events of maria
};

const QList<Case> &cases()
{
    static const QList<Case> all{
        {"person: insert, change, delete",
         [](TdmPrincipal &dm) {
             LocalHrDirectory rh(dm.connection());
             test::ScriptedInteraction ui;
             TdmCadPessoal dados(dm, rh, ui);
             Pessoa p = test::pessoaCompleta();
             QVERIFY(dados.salvar(p, true).aceito);
             p.nome = QStringLiteral("MARIA DE SOUZA LIMA");
             p.rg = QStringLiteral("7654321");
             p.email = QStringLiteral("maria@exemplo.gov.br");
             QVERIFY(dados.salvar(p, false).aceito);
             // Saved again unchanged: the event names no field.
             QVERIFY(dados.salvar(p, false).aceito);
             ui.confirmAnswers.enqueue(true);
             QVERIFY(dados.excluir(p.cpf, p.nome));
         },
         {QStringLiteral("INCLUSÃO de Pessoa: MARIA DE SOUZA - CPF 529.982.247-25 ;"),
          QStringLiteral("ALTERAÇÃO de Pessoa: MARIA DE SOUZA LIMA - CPF 529.982.247-25 - campos: "
                         "Nome (antes MARIA DE SOUZA), RG, E-mail ;"),
          QStringLiteral("ALTERAÇÃO de Pessoa: MARIA DE SOUZA LIMA - CPF 529.982.247-25 ;"),
          QStringLiteral("EXCLUSÃO de Pessoa: MARIA DE SOUZA LIMA ;")}},
        {"payer: insert, change, delete",
         [](TdmPrincipal &dm) {
             TdmPagador dados(dm.connection(), SessionAudit(dm));
             Pagador p = pagador();
             QCOMPARE(dados.salvar(p), std::nullopt);
             Pagador lido = dados.listar().constFirst();
             lido.identificacao = QStringLiteral("FUNDO NOVO");
             QCOMPARE(dados.salvar(lido), std::nullopt);
             dados.listar();
             dados.excluir(*lido.codigo);
         },
         {QStringLiteral("INCLUSÃO de Pagador: FUNDO ESTADUAL - CNPJ 12.ABC.345/01DE-35 ;"),
          QStringLiteral("ALTERAÇÃO de Pagador: FUNDO NOVO - CNPJ 12.ABC.345/01DE-35 ;"),
          QStringLiteral("EXCLUSÃO de Pagador: FUNDO NOVO - CNPJ 12.ABC.345/01DE-35 ;")}},
        {"payer in use: refused, nothing recorded",
         [](TdmPrincipal &dm) {
             TdmPagador dados(dm.connection(), SessionAudit(dm));
             Pagador p = pagador();
             QCOMPARE(dados.salvar(p), std::nullopt);
             execSql(dm.connection(), QStringLiteral("INSERT INTO tbl_folha (cod_folha, cod_pagador) "
                                                     "VALUES (1, %1)")
                                          .arg(*p.codigo));
             dados.listar();
             QVERIFY_THROWS_EXCEPTION(DbError, dados.excluir(*p.codigo));
         },
         {QStringLiteral("INCLUSÃO de Pagador: FUNDO ESTADUAL - CNPJ 12.ABC.345/01DE-35 ;")}},
        {"function: insert, change, delete",
         [](TdmPrincipal &dm) {
             TdmFuncao dados(dm.connection(), SessionAudit(dm));
             Funcao f{std::nullopt, QStringLiteral("DIGITADOR"), QStringLiteral("HORA"), Money::fromReais(10),
                      QString()};
             QCOMPARE(dados.salvar(f), std::nullopt);
             dados.listar();
             f.nome = QStringLiteral("REVISOR");
             QCOMPARE(dados.salvar(f), std::nullopt);
             dados.listar();
             dados.excluir(f);
         },
         {QStringLiteral("INCLUSÃO de Função: DIGITADOR ;"), QStringLiteral("ALTERAÇÃO de Função: REVISOR ;"),
          QStringLiteral("EXCLUSÃO de Função: REVISOR ;")}},
        {"project: insert, change, delete",
         [](TdmPrincipal &dm) {
             TdmProjeto dados(dm.connection(), SessionAudit(dm));
             Projeto p;
             p.nome = QStringLiteral("CENSO");
             QCOMPARE(dados.salvar(p), std::nullopt);
             dados.listar();
             p.nome = QStringLiteral("CENSO 2026");
             QCOMPARE(dados.salvar(p), std::nullopt);
             dados.listar();
             dados.excluir(p);
         },
         {QStringLiteral("INCLUSÃO de Projeto: %1 - CENSO ;"),
          QStringLiteral("ALTERAÇÃO de Projeto: %1 - CENSO 2026 ;"),
          QStringLiteral("EXCLUSÃO de Projeto: %1 - CENSO 2026 ;")}},
        {"user: insert, rename, delete",
         [](TdmPrincipal &dm) {
             UserRegister dados(dm.connection(), SessionAudit(dm));
             UserRecord u{
                 QStringLiteral("joseph"), QStringLiteral("JOSÉ"), QStringLiteral("USUÁRIO"), false, {}};
             QCOMPARE(dados.save(u, true), std::nullopt);
             dados.list();
             u.id = QStringLiteral("josefa");
             QCOMPARE(dados.save(u, false, QStringLiteral("joseph")), std::nullopt);
             dados.list();
             dados.remove(QStringLiteral("josefa"));
         },
         {QStringLiteral("INCLUSÃO de Usuário: joseph ;"),
          QStringLiteral("ALTERAÇÃO de Usuário: josefa (antes joseph) ;"),
          QStringLiteral("EXCLUSÃO de Usuário: josefa ;")}},
        {"password change",
         [](TdmPrincipal &dm) { storePassword(dm, QStringLiteral("maria"), QStringLiteral("segredo1")); },
         {QStringLiteral("Troca de senha; Usuário: maria")}},
    };
    return all;
}

} // namespace

class TestRegisterAudit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eventsNameTheRecord_data();
    void eventsNameTheRecord();
    void noEventNoChange_data();
    void noEventNoChange();
};

void TestRegisterAudit::eventsNameTheRecord_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < cases().size(); ++i)
        QTest::newRow(cases().at(i).name) << i;
}

void TestRegisterAudit::eventsNameTheRecord()
{
    QFETCH(int, index);
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    execSql(dm->connection(), QStringLiteral("INSERT INTO tbl_usuario (id_usuario, nome_usuario, "
                                             "nivel_nivelacesso, bloqueado_usuario) VALUES "
                                             "('maria', 'MARIA', 'USUÁRIO', 0)"));
    dm->iniciarSessao(QStringLiteral("maria"), QStringLiteral("USUÁRIO"));
    const int before = int(events(*dm).size());
    // A new project takes the code after the highest one (none was ever deleted here).
    const qlonglong novoProjeto =
        SqlQuery(dm->connection(),
                 QStringLiteral("SELECT COALESCE(MAX(cod_projeto), 0) + 1 FROM tbl_projeto"))
            .scalar()
            .toLongLong();
    cases().at(index).action(*dm);
    if (QTest::currentTestFailed())
        return;
    QStringList expected;
    for (const QString &event : cases().at(index).expected)
        expected.append(QStringLiteral("maria | ") +
                        (event.contains(QStringLiteral("%1")) ? event.arg(novoProjeto) : event));
    QCOMPARE(events(*dm).mid(before), expected);
}

void TestRegisterAudit::noEventNoChange_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("payer") << QStringLiteral("tbl_pagador");
    QTest::newRow("person") << QStringLiteral("tbl_cadpessoal");
}

// The event is written inside the change's transaction: when it cannot be written, the change
// is not stored either.
void TestRegisterAudit::noEventNoChange()
{
    QFETCH(QString, table);
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    dm->iniciarSessao(QStringLiteral("maria"), QStringLiteral("USUÁRIO"));
    const int before =
        SqlQuery(dm->connection(), QStringLiteral("SELECT COUNT(*) FROM ") + table).scalar().toInt();
    execSql(dm->connection(), test::dropTableStatement(QStringLiteral("tbl_audit")));
    if (table == QStringLiteral("tbl_pagador")) {
        TdmPagador dados(dm->connection(), SessionAudit(*dm));
        Pagador p = pagador();
        QVERIFY_THROWS_EXCEPTION(DbError, dados.salvar(p));
    } else {
        LocalHrDirectory rh(dm->connection());
        test::ScriptedInteraction ui;
        TdmCadPessoal dados(*dm, rh, ui);
        Pessoa p = test::pessoaCompleta();
        QVERIFY(!dados.salvar(p, true).aceito);
        // The database's own message, and no "REGISTRO SALVO COM SUCESSO !".
        QCOMPARE(ui.messages.size(), 1);
        QCOMPARE(ui.messages.constFirst().kind, QStringLiteral("error"));
    }
    QCOMPARE(SqlQuery(dm->connection(), QStringLiteral("SELECT COUNT(*) FROM ") + table).scalar().toInt(),
             before);
}

QTEST_GUILESS_MAIN(TestRegisterAudit)
#include "tst_registeraudit.moc"
