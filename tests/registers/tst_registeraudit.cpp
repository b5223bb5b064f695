// The audit trail of the registers and settings: every insert, change and deletion of a person,
// payer, function, project, user, tax-table row and external INSS receipt, every password
// change, the sector's details and the DB-RH switch name their record and are written in the
// same transaction as the change.
#include "calculo/tabelasimposto.h"
#include "db/dberror.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "hr/hrdirectory.h"
#include "payroll/tdminssexterno.h"
#include "registers/tdmcadpessoal.h"
#include "registers/tdmfuncao.h"
#include "registers/tdmpagador.h"
#include "registers/tdmprojeto.h"
#include "scriptedinteraction.h"
#include "session/dbrhswitch.h"
#include "session/login.h"
#include "session/sectorsettings.h"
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

Money reais(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

const QString cpfAna = QStringLiteral("11144477735");

void cadastraAna(TdmPrincipal &dm)
{
    execSql(dm.connection(), QStringLiteral("INSERT INTO tbl_cadpessoal (cpf_cadpessoal, nome_cadpessoal) "
                                            "VALUES ('11144477735', 'ANA PAULA')"));
}

calculo::ParametrosIr descontoSimplificado(const Money &valor)
{
    calculo::ParametrosIr parametros;
    parametros.descontoSimplificado = valor;
    return parametros;
}

RecebimentoExterno recebimento()
{
    return {std::nullopt, QStringLiteral("EMPRESA X"), QDate(2024, 3, 15), reais("1000,00"), reais("110,00")};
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
          QStringLiteral(
              "ALTERAÇÃO de Pagador: FUNDO NOVO - CNPJ 12.ABC.345/01DE-35 - campos: Identificação do "
              "Pagador ;"),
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
             f.valor = Money::fromReais(12);
             QCOMPARE(dados.salvar(f), std::nullopt);
             dados.listar();
             dados.excluir(f);
         },
         {QStringLiteral("INCLUSÃO de Função: DIGITADOR ;"),
          QStringLiteral(
              "ALTERAÇÃO de Função: REVISOR - campos: Nome (antes DIGITADOR), Valor da Unidade (antes "
              "10,00) ;"),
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
          QStringLiteral("ALTERAÇÃO de Projeto: %1 - CENSO 2026 - campos: Nome (antes CENSO) ;"),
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
             u.nome = QStringLiteral("JOSEFA");
             u.nivel = QStringLiteral("ADMINISTRADOR");
             u.bloqueado = true;
             QCOMPARE(dados.save(u, false, QStringLiteral("josefa")), std::nullopt);
             dados.list();
             dados.remove(QStringLiteral("josefa"));
         },
         {QStringLiteral("INCLUSÃO de Usuário: joseph ;"),
          QStringLiteral("ALTERAÇÃO de Usuário: josefa (antes joseph) ;"),
          QStringLiteral("ALTERAÇÃO de Usuário: josefa - campos: Nome Completo, Nível de Acesso (antes "
                         "USUÁRIO), Acesso Bloqueado (antes não) ;"),
          QStringLiteral("EXCLUSÃO de Usuário: josefa ;")}},
        {"password change",
         [](TdmPrincipal &dm) { storePassword(dm, QStringLiteral("maria"), QStringLiteral("segredo1")); },
         {QStringLiteral("Troca de senha; Usuário: maria")}},
        {"tax tables: rows written, corrected, deleted",
         [](TdmPrincipal &dm) {
             // Dates after the rows a new database ships.
             calculo::TabelasImposto tabelas(dm);
             const QDate janeiro(2027, 1, 1);
             const QDate fevereiro(2027, 2, 1);
             tabelas.gravarInss({janeiro, reais("7786,01"), reais("11"), reais("20"), reais("2")},
                                std::nullopt);
             tabelas.gravarInss({janeiro, reais("7786,02"), reais("11"), reais("20"), reais("2")}, janeiro);
             tabelas.gravarIr({fevereiro, reais("189,59")}, std::nullopt);
             tabelas.gravarFaixasIr({fevereiro, {{reais("2259,21"), reais("7,5"), reais("169,44")}}},
                                    std::nullopt);
             tabelas.gravarParametros({fevereiro, descontoSimplificado(reais("564,80"))}, std::nullopt);
             tabelas.excluir(calculo::TabelasImposto::Tabela::Inss, janeiro);
             tabelas.excluir(calculo::TabelasImposto::Tabela::Ir, fevereiro);
             tabelas.excluir(calculo::TabelasImposto::Tabela::FaixaIr, fevereiro);
             tabelas.excluir(calculo::TabelasImposto::Tabela::Parametros, fevereiro);
         },
         {QStringLiteral("Tabela de INSS gravada; Vigência: 01/01/2027;"),
          QStringLiteral("Tabela de INSS gravada; Vigência: 01/01/2027;"),
          QStringLiteral("Tabela de IR gravada; Vigência: 01/02/2027;"),
          QStringLiteral("Faixas do IR gravadas; Vigência: 01/02/2027;"),
          QStringLiteral("Parâmetros do IR gravados; Vigência: 01/02/2027;"),
          QStringLiteral("Exclusão na tabela INSS; Vigência: 01/01/2027;"),
          QStringLiteral("Exclusão na tabela IR; Vigência: 01/02/2027;"),
          QStringLiteral("Exclusão na tabela FaixaIR; Vigência: 01/02/2027;"),
          QStringLiteral("Exclusão na tabela ParametroIR; Vigência: 01/02/2027;")}},
        {"external INSS receipt: insert, change, delete",
         [](TdmPrincipal &dm) {
             cadastraAna(dm);
             test::ScriptedInteraction ui;
             TdmInssExterno dados(dm, ui, cpfAna);
             RecebimentoExterno r = recebimento();
             ui.confirmAnswers << true << true << true << true;
             QCOMPARE(dados.salvar(r), GravacaoInssExterno::Gravada);
             r.origem = QStringLiteral("EMPRESA Y ");
             r.data = QDate(2024, 3, 20);
             QCOMPARE(dados.salvar(r), GravacaoInssExterno::Gravada);
             // The window's copy differs from the stored row: the stored one is named.
             r.origem = QStringLiteral("DIGITADA");
             QVERIFY(dados.excluir(r));
             // Gone already (as after another workstation's deletion): nothing more is recorded.
             QVERIFY(dados.excluir(r));
         },
         {QStringLiteral(
              "INCLUSÃO de INSS Externo: ANA PAULA - CPF 111.444.777-35 - EMPRESA X em 15/03/2024 ;"),
          QStringLiteral(
              "ALTERAÇÃO de INSS Externo: ANA PAULA - CPF 111.444.777-35 - EMPRESA Y em 20/03/2024 ;"),
          QStringLiteral(
              "EXCLUSÃO de INSS Externo: ANA PAULA - CPF 111.444.777-35 - EMPRESA Y em 20/03/2024 ;")}},
        {"external INSS receipt of a CPF without a register row",
         [](TdmPrincipal &dm) {
             test::ScriptedInteraction ui;
             TdmInssExterno dados(dm, ui, QStringLiteral("52998224725"));
             RecebimentoExterno r = recebimento();
             ui.confirmAnswers.enqueue(true);
             QCOMPARE(dados.salvar(r), GravacaoInssExterno::Gravada);
         },
         {QStringLiteral("INCLUSÃO de INSS Externo: CPF 529.982.247-25 - EMPRESA X em 15/03/2024 ;")}},
        {"sector: first details, then changed, then saved unchanged",
         [](TdmPrincipal &dm) {
             execSql(dm.connection(), QStringLiteral("DELETE FROM tbl_setor"));
             SectorSettings setor(dm.connection(), SessionAudit(dm));
             setor.write(
                 {QStringLiteral("Finanças"), QStringLiteral("Rua A, 1"), QStringLiteral("(21) 2222-3333")});
             setor.write(
                 {QStringLiteral("FINANÇAS"), QStringLiteral("RUA B, 2"), QStringLiteral("(21) 2222-3333")});
             setor.write(
                 {QStringLiteral("TESOURARIA"), QStringLiteral("RUA B, 2"), QStringLiteral("2133334444")});
             setor.write(
                 {QStringLiteral("TESOURARIA"), QStringLiteral("RUA B, 2"), QStringLiteral("2133334444")});
         },
         {QStringLiteral("INCLUSÃO das Informações do Setor: FINANÇAS ;"),
          QStringLiteral("ALTERAÇÃO das Informações do Setor: FINANÇAS - campos: Endereço ;"),
          QStringLiteral("ALTERAÇÃO das Informações do Setor: TESOURARIA - campos: Nome (antes FINANÇAS), "
                         "Telefone (antes 2122223333) ;"),
          QStringLiteral("ALTERAÇÃO das Informações do Setor: TESOURARIA ;")}},
        {"DB-RH switch: off, then on",
         [](TdmPrincipal &dm) {
             DbRhSwitch(dm).save(true);
             DbRhSwitch(dm).save(false);
         },
         {QStringLiteral("ALTERAÇÃO da Validação da Pessoa no RH: desativada ;"),
          QStringLiteral("ALTERAÇÃO da Validação da Pessoa no RH: ativada ;")}},
    };
    return all;
}

// A change that cannot store its event, and the statement that reads what it would have changed.
struct Refusal {
    const char *name;
    const char *stored;
    Action attempt;
};

const QList<Refusal> &refusals()
{
    static const QList<Refusal> all{
        {"payer", "SELECT COUNT(*) FROM tbl_pagador",
         [](TdmPrincipal &dm) {
             TdmPagador dados(dm.connection(), SessionAudit(dm));
             Pagador p = pagador();
             QVERIFY_THROWS_EXCEPTION(DbError, dados.salvar(p));
         }},
        {"person", "SELECT COUNT(*) FROM tbl_cadpessoal",
         [](TdmPrincipal &dm) {
             LocalHrDirectory rh(dm.connection());
             test::ScriptedInteraction ui;
             TdmCadPessoal dados(dm, rh, ui);
             Pessoa p = test::pessoaCompleta();
             QVERIFY(!dados.salvar(p, true).aceito);
             // The database's own message, and no "REGISTRO SALVO COM SUCESSO !".
             QCOMPARE(ui.messages.size(), 1);
             QCOMPARE(ui.messages.constFirst().kind, QStringLiteral("error"));
         }},
        {"function", "SELECT COUNT(*) FROM tbl_funcao",
         [](TdmPrincipal &dm) {
             TdmFuncao dados(dm.connection(), SessionAudit(dm));
             Funcao f{std::nullopt, QStringLiteral("DIGITADOR"), QStringLiteral("HORA"), Money::fromReais(10),
                      QString()};
             QVERIFY_THROWS_EXCEPTION(DbError, dados.salvar(f));
         }},
        {"project", "SELECT COUNT(*) FROM tbl_projeto",
         [](TdmPrincipal &dm) {
             TdmProjeto dados(dm.connection(), SessionAudit(dm));
             Projeto p;
             p.nome = QStringLiteral("CENSO");
             QVERIFY_THROWS_EXCEPTION(DbError, dados.salvar(p));
         }},
        {"user", "SELECT COUNT(*) FROM tbl_usuario",
         [](TdmPrincipal &dm) {
             UserRegister dados(dm.connection(), SessionAudit(dm));
             UserRecord u{
                 QStringLiteral("joseph"), QStringLiteral("JOSÉ"), QStringLiteral("USUÁRIO"), false, {}};
             QVERIFY_THROWS_EXCEPTION(DbError, dados.save(u, true));
         }},
        {"password", "SELECT senha_usuario FROM tbl_usuario WHERE id_usuario = 'maria'",
         [](TdmPrincipal &dm) {
             QVERIFY_THROWS_EXCEPTION(DbError,
                                      storePassword(dm, QStringLiteral("maria"), QStringLiteral("segredo1")));
         }},
        {"tax table row", "SELECT COUNT(*) FROM INSS",
         [](TdmPrincipal &dm) {
             calculo::TabelasImposto tabelas(dm);
             QVERIFY_THROWS_EXCEPTION(DbError, tabelas.gravarInss({QDate(2027, 1, 1), reais("7786,02"),
                                                                   reais("11"), reais("20"), reais("2")},
                                                                  std::nullopt));
         }},
        {"external INSS receipt", "SELECT COUNT(*) FROM tbl_recebextinss",
         [](TdmPrincipal &dm) {
             test::ScriptedInteraction ui;
             TdmInssExterno dados(dm, ui, cpfAna);
             RecebimentoExterno r = recebimento();
             ui.confirmAnswers.enqueue(true);
             QCOMPARE(dados.salvar(r), GravacaoInssExterno::Descartada);
             QCOMPARE(ui.messages.size(), 2);
             QCOMPARE(ui.messages.at(1).kind, QStringLiteral("error"));
         }},
        {"sector", "SELECT nome_setor FROM tbl_setor",
         [](TdmPrincipal &dm) {
             SectorSettings setor(dm.connection(), SessionAudit(dm));
             QVERIFY_THROWS_EXCEPTION(DbError,
                                      setor.write({QStringLiteral("TESOURARIA"), QString(), QString()}));
         }},
        {"DB-RH switch", "SELECT COALESCE(impedir_validacao_db_rh, 0) FROM tbl_ini",
         [](TdmPrincipal &dm) {
             QVERIFY_THROWS_EXCEPTION(DbError, DbRhSwitch(dm).save(true));
             QVERIFY(!dm.impedirValidacaoDbRh());
         }},
    };
    return all;
}

QStringList storedValues(TdmPrincipal &dm, const char *statement)
{
    SqlQuery query(dm.connection(), QString::fromUtf8(statement));
    query.exec();
    QStringList values;
    while (query.next())
        values.append(query.value(0).toString());
    return values;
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
    QTest::addColumn<int>("index");
    for (int i = 0; i < refusals().size(); ++i)
        QTest::newRow(refusals().at(i).name) << i;
}

// The event is written inside the change's transaction: when it cannot be written, the change
// is not stored either.
void TestRegisterAudit::noEventNoChange()
{
    QFETCH(int, index);
    const Refusal &refusal = refusals().at(index);
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    execSql(dm->connection(), QStringLiteral("INSERT INTO tbl_usuario (id_usuario, nome_usuario, "
                                             "nivel_nivelacesso, bloqueado_usuario) VALUES "
                                             "('maria', 'MARIA', 'USUÁRIO', 0)"));
    dm->iniciarSessao(QStringLiteral("maria"), QStringLiteral("USUÁRIO"));
    const QStringList before = storedValues(*dm, refusal.stored);
    execSql(dm->connection(), test::dropTableStatement(QStringLiteral("tbl_audit")));
    refusal.attempt(*dm);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(storedValues(*dm, refusal.stored), before);
}

QTEST_GUILESS_MAIN(TestRegisterAudit)
#include "tst_registeraudit.moc"
