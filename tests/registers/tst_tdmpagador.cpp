/*
 * Tests TdmPagador against a fresh database for each test. Most checks start from a payer that
 * passes every rule, alter it with a Change closure, and then look at three things: the FieldError
 * that salvar returns, whether the input payer was left as typed, and the row count in
 * tbl_pagador. set, both and account build those closures so that data rows can describe edits as
 * values. Other tests cover the cleaned values that get stored, updating by codigo, deletion
 * blocked by tbl_folha rows, the static helpers, and the payment-form and state lookups.
 */
#include "db/dberror.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "registers/estados.h"
#include "registers/formapagamento.h"
#include "registers/tdmpagador.h"

#include <QTest>
#include <functional>

using namespace kelm;
using Change = std::function<void(Pagador &)>;
// Registers Change with Qt's metatype system, so it can be a QTest column type in
// addColumn<Change> and QFETCH.
Q_DECLARE_METATYPE(Change)

namespace
{

// A payer every check accepts; bank "029" has no check digit of its own.
Pagador valido()
{
    Pagador p;
    // Typed with its mask; storesCleanedValues shows it is stored as 14 bare digits.
    p.cnpj = QStringLiteral("11.222.333/0001-81");
    p.identificacao = QStringLiteral("FUNDO ESTADUAL");
    p.nome = QStringLiteral("FUNDO ESTADUAL DE SAUDE");
    p.endereco = QStringLiteral("RUA DA ASSEMBLEIA");
    p.numero = QStringLiteral("10");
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

// Captures the member pointer and the value by copy, so the closure stays usable after the call.
// For example, set(&Pagador::nome, {}) empties the name of whatever payer it is applied to.
Change set(QString Pagador::*field, const QString &value)
{
    return [field, value](Pagador &p) { p.*field = value; };
}

// Applies first, then second. The "X before Y" rows use this to spoil two fields at once and check
// which refusal salvar reports first.
Change both(Change first, Change second)
{
    return [first, second](Pagador &p) {
        first(p);
        second(p);
    };
}

// Replaces all four account fields together, because the check-digit rules depend on their
// combination and not on one field alone.
Change account(const QString &banco, const QString &agencia, const QString &conta, const QString &dac)
{
    return [=](Pagador &p) {
        p.banco = banco;
        p.agencia = agencia;
        p.conta = conta;
        p.dac = dac;
    };
}

// Counts rows with plain SQL rather than through TdmPagador, so a refused save can be shown to
// have written nothing.
int storedPayers(TdmPrincipal &dm)
{
    return SqlQuery(dm.connection(), QStringLiteral("SELECT COUNT(*) FROM tbl_pagador")).scalar().toInt();
}

} // namespace

// Each slot runs against its own database, because init and cleanup rebuild both members around
// every test function and every data row.
class TstTdmPagador : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void refusals_data();
    void refusals();
    void bankCheckDigit_data();
    void bankCheckDigit();
    void storesCleanedValues();
    void editingKeepsTheRow();
    void bancoAoSair_data();
    void bancoAoSair();
    void newPayerStartsAtBanerj();
    void cnpjFormatado_data();
    void cnpjFormatado();
    void deletion();
    void paymentFormOfBank_data();
    void paymentFormOfBank();
    void paymentFormRows();
    void states();

private:
    // Owns the temporary folder that the database is created in.
    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;
};

void TstTdmPagador::init()
{
    m_folder = std::make_unique<test::TempDataFolder>();
    m_dm = m_folder->createDatabase();
}

void TstTdmPagador::cleanup()
{
    // Releases the database first, before the folder it was created in.
    m_dm.reset();
    m_folder.reset();
}

// Each row gives an edit, the CampoPagador field expected in the FieldError, and its message. The
// "before" rows pin down pairwise check order: CNPJ before name, name before identification,
// street before city, state before postal code, and bank before branch, branch before account,
// account before check digit.
void TstTdmPagador::refusals_data()
{
    using namespace CampoPagador;
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");

    const QString semCnpj = QStringLiteral("Você deve digitar um CNPJ.");
    const QString cnpjInvalido = QStringLiteral("CNPJ inválido.");
    const QString semNome = QStringLiteral("Você precisa digitar o Nome do Pagador.");
    const QString semEstado = QStringLiteral("Você precisa escolher um Estado.");
    const QString semBanco = QStringLiteral("Você deve digitar um número de banco.");
    const QString semAgencia = QStringLiteral("Você deve digitar uma agência.");
    const QString semConta = QStringLiteral("Você deve digitar uma conta.");

    QTest::newRow("empty CNPJ") << set(&Pagador::cnpj, {}) << Cnpj << semCnpj;
    // Mask characters alone count as no CNPJ, so the message is the one for a missing CNPJ, not
    // for an invalid one.
    QTest::newRow("CNPJ mask without digits")
        << set(&Pagador::cnpj, QStringLiteral("../-")) << Cnpj << semCnpj;
    // Differs from the valid CNPJ only in its last digit, so only the check-digit test fails.
    QTest::newRow("CNPJ wrong check digit")
        << set(&Pagador::cnpj, QStringLiteral("11222333000182")) << Cnpj << cnpjInvalido;
    // Thirteen digits are refused as invalid, not as too short for the column.
    QTest::newRow("CNPJ too short") << set(&Pagador::cnpj, QStringLiteral("1122233300018")) << Cnpj
                                    << cnpjInvalido;
    // A comma is not removed the way mask characters are, so the value is invalid rather than
    // empty.
    QTest::newRow("CNPJ with a comma")
        << set(&Pagador::cnpj, QStringLiteral("11,222333000181")) << Cnpj << cnpjInvalido;
    QTest::newRow("CNPJ before name")
        << both(set(&Pagador::cnpj, {}), set(&Pagador::nome, {})) << Cnpj << semCnpj;
    QTest::newRow("empty name") << set(&Pagador::nome, {}) << Nome << semNome;
    // A name of blanks only counts as empty.
    QTest::newRow("blank name") << set(&Pagador::nome, QStringLiteral("   ")) << Nome << semNome;
    QTest::newRow("name before identification")
        << both(set(&Pagador::nome, {}), set(&Pagador::identificacao, {})) << Nome << semNome;
    QTest::newRow("empty identification")
        << set(&Pagador::identificacao, {}) << Identificacao
        << QStringLiteral("Você precisa digitar a Identificação do Pagador.");
    QTest::newRow("empty street") << set(&Pagador::endereco, {}) << Endereco
                                  << QStringLiteral("Você deve digitar o Endereço do Pagador.");
    QTest::newRow("street before city")
        << both(set(&Pagador::endereco, {}), set(&Pagador::cidade, {})) << Endereco
        << QStringLiteral("Você deve digitar o Endereço do Pagador.");
    QTest::newRow("empty city") << set(&Pagador::cidade, {}) << Cidade
                                << QStringLiteral("Você precisa digitar uma Cidade.");
    QTest::newRow("no state") << set(&Pagador::uf, {}) << Uf << semEstado;
    // The state must exist in the state table; being non-empty is not enough.
    QTest::newRow("state not in the table") << set(&Pagador::uf, QStringLiteral("XX")) << Uf << semEstado;
    QTest::newRow("state before postal code")
        << both(set(&Pagador::uf, {}), set(&Pagador::cep, {})) << Uf << semEstado;
    // "-" is the postal-code mask alone, so it counts as empty.
    QTest::newRow("empty postal code")
        << set(&Pagador::cep, QStringLiteral("-")) << Cep << QStringLiteral("Você precisa digitar o CEP.");
    QTest::newRow("empty bank") << set(&Pagador::banco, {}) << Banco << semBanco;
    QTest::newRow("blank bank") << set(&Pagador::banco, QStringLiteral("  ")) << Banco << semBanco;
    // Four digits get the three-digit message, although bancoAoSair leaves such a value uncut.
    QTest::newRow("bank of four digits") << set(&Pagador::banco, QStringLiteral("1234")) << Banco
                                         << QStringLiteral("O número do banco deve ter três números.");
    QTest::newRow("bank with a letter") << set(&Pagador::banco, QStringLiteral("2a9")) << Banco
                                        << QStringLiteral("O número do banco deve ter três números.");
    QTest::newRow("bank before branch")
        << both(set(&Pagador::banco, {}), set(&Pagador::agencia, {})) << Banco << semBanco;
    QTest::newRow("empty branch") << set(&Pagador::agencia, {}) << Agencia << semAgencia;
    // A branch made only of zeros counts as missing.
    QTest::newRow("branch of zeros") << set(&Pagador::agencia, QStringLiteral("000")) << Agencia
                                     << semAgencia;
    QTest::newRow("branch before account")
        << both(set(&Pagador::agencia, {}), set(&Pagador::conta, {})) << Agencia << semAgencia;
    QTest::newRow("empty account") << set(&Pagador::conta, {}) << Conta << semConta;
    QTest::newRow("account of zeros") << set(&Pagador::conta, QStringLiteral("0000")) << Conta << semConta;
    QTest::newRow("account before check digit")
        << both(set(&Pagador::conta, {}), set(&Pagador::dac, {})) << Conta << semConta;
    // A blank check digit counts as missing.
    QTest::newRow("empty check digit") << set(&Pagador::dac, QStringLiteral(" ")) << Dac
                                       << QStringLiteral("Você deve digitar o DV da conta.");
    // The check digits cannot read a comma; the conversion's own message names the field.
    QTest::newRow("comma in the account") << account("001", "1234", "123,45", "9") << Conta
                                          << QStringLiteral("'123,45' não é um número válido.");
    // Same case as the account row above, but the failing conversion is the branch's, so the error
    // names Agencia.
    QTest::newRow("comma in the branch") << account("341", "12,3", "12345", "4") << Agencia
                                         << QStringLiteral("'12,3' não é um número válido.");
    QTest::newRow("empty bank name") << set(&Pagador::nomeBanco, {}) << NomeBanco
                                     << QStringLiteral("Você deve digitar o Nome do Banco.");
    // 31 characters against a 30-character name column; length limits are reported with the
    // field's display name.
    QTest::newRow("name longer than its column")
        << set(&Pagador::nome, QString(31, u'A')) << Nome
        << QStringLiteral("O campo \"Nome do Pagador\" aceita no máximo 30 caracteres.");
    QTest::newRow("branch longer than its column")
        << set(&Pagador::agencia, QStringLiteral("123456")) << Agencia
        << QStringLiteral("O campo \"Agência\" aceita no máximo 5 caracteres.");
    // Fifteen digits yield the column-length message, not "CNPJ inválido.".
    QTest::newRow("CNPJ with a fifteenth digit")
        << set(&Pagador::cnpj, QStringLiteral("112223330001810")) << Cnpj
        << QStringLiteral("O campo \"CNPJ\" aceita no máximo 14 caracteres.");
}

void TstTdmPagador::refusals()
{
    QFETCH(Change, change);
    QFETCH(QString, field);
    QFETCH(QString, message);

    Pagador pagador = valido();
    change(pagador);
    // Copy taken before salvar, so the next comparisons can prove that a refusal leaves the
    // caller's payer untouched.
    const Pagador typed = pagador;
    TdmPagador dm(m_dm->connection());
    QCOMPARE(dm.salvar(pagador), (FieldError{field, message}));
    QCOMPARE(pagador, typed);
    // A refused save must insert no row.
    QCOMPARE(storedPayers(*m_dm), 0);
}

// An empty message marks an account that must be accepted and stored.
void TstTdmPagador::bankCheckDigit_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("message"); // empty: accepted

    const QString bb = QStringLiteral("A conta do Banco do Brasil está incorreta!");
    QTest::newRow("Banco do Brasil right") << account("001", "1234", "12345678", "9") << QString();
    QTest::newRow("Banco do Brasil wrong") << account("001", "1234", "12345678", "8") << bb;
    // Bank "1" is checked as bank 001, so the short form is padded before the check-digit rule is
    // chosen.
    QTest::newRow("bank typed as 1 is Banco do Brasil") << account("1", "1234", "12345678", "8") << bb;
    // "X" is an accepted check digit for bank 001.
    QTest::newRow("Banco do Brasil X") << account("001", "0001", "0000006", "X") << QString();
    QTest::newRow("Bradesco right") << account("237", "1234", "1234567", "4") << QString();
    QTest::newRow("Bradesco wrong") << account("237", "1234", "1234567", "5")
                                    << QStringLiteral("A conta do Banco Bradesco está incorreta!");
    QTest::newRow("Itaú right") << account("341", "0001", "12345", "4") << QString();
    QTest::newRow("Itaú wrong") << account("341", "0001", "12345", "3")
                                << QStringLiteral("A conta do Banco Itaú está incorreta!");
    QTest::newRow("Santander right") << account("033", "1234", "12345678", "4") << QString();
    QTest::newRow("Santander wrong") << account("033", "1234", "12345678", "5")
                                     << QStringLiteral("A conta do Banco Santander está incorreta!");
    QTest::newRow("CEF right") << account("104", "1234", "12345678", "2") << QString();
    QTest::newRow("CEF wrong") << account("104", "1234", "12345678", "3")
                               << QStringLiteral("A conta do Banco CEF está incorreta!");
    // Bank 399 has no digit rule here, so any check digit passes.
    QTest::newRow("other banks are not checked") << account("399", "1234", "12345678", "0") << QString();
    // The check digit comes before every record check.
    QTest::newRow("before the CNPJ check")
        << both(set(&Pagador::cnpj, {}), account("001", "1234", "12345678", "8")) << bb;
}

void TstTdmPagador::bankCheckDigit()
{
    QFETCH(Change, change);
    QFETCH(QString, message);

    Pagador pagador = valido();
    change(pagador);
    // Refusals in this table are reported on CampoPagador::Conta whichever account field is wrong.
    const auto refused = TdmPagador(m_dm->connection()).salvar(pagador);
    if (message.isEmpty()) {
        QCOMPARE(refused, std::nullopt);
        QCOMPARE(storedPayers(*m_dm), 1);
    } else {
        QCOMPARE(refused, (FieldError{CampoPagador::Conta, message}));
        QCOMPARE(storedPayers(*m_dm), 0);
    }
}

// Feeds blanks and leading zeros into the bank fields to show how each one is normalized before it
// is stored.
void TstTdmPagador::storesCleanedValues()
{
    Pagador pagador = valido();
    pagador.banco = QStringLiteral(" 29");
    pagador.agencia = QStringLiteral("0012");
    pagador.conta = QStringLiteral("00045");
    pagador.dac = QStringLiteral(" 8 ");
    QCOMPARE(TdmPagador(m_dm->connection()).salvar(pagador), std::nullopt);
    // A successful salvar fills in codigo, which the query below uses.
    QVERIFY(pagador.codigo);

    SqlQuery query(
        m_dm->connection(),
        QStringLiteral("SELECT cnpj_pagador, endcep_pagador, codbanco_pagador, agencia_pagador, "
                       "conta_pagador, dac_pagador, uf_estado FROM tbl_pagador WHERE cod_pagador = :p"));
    query.bind(QStringLiteral("p"), *pagador.codigo).exec();
    QVERIFY(query.next());
    QStringList stored;
    for (int i = 0; i < 7; ++i)
        stored.append(query.value(i).toString());
    // Traced: " 29" becomes "029"; "0012" is padded to five, "00012"; "00045" is padded to twelve,
    // "000000000045"; " 8 " becomes "8"; the CNPJ and CEP masks are stripped.
    QCOMPARE(stored, (QStringList{"11222333000181", "20011000", "029", "00012", "000000000045", "8", "RJ"}));
    // listar must return a row equal to pagador as it stands after salvar.
    QCOMPARE(TdmPagador(m_dm->connection()).listar(), QList<Pagador>{pagador});
}

// Saving a payer whose codigo is already set updates its row instead of inserting a third one.
void TstTdmPagador::editingKeepsTheRow()
{
    TdmPagador dm(m_dm->connection());
    Pagador first = valido();
    Pagador second = valido();
    second.identificacao = QStringLiteral("SEGUNDO");
    QCOMPARE(dm.salvar(first), std::nullopt);
    QCOMPARE(dm.salvar(second), std::nullopt);
    first.nome = QStringLiteral("OUTRO NOME");
    QCOMPARE(dm.salvar(first), std::nullopt);

    const QList<Pagador> listed = dm.listar();
    QCOMPARE(listed.size(), 2);
    // The edited payer stays first in the list, with the changed name.
    QCOMPARE(listed.at(0), first);
    QCOMPARE(listed.at(1).identificacao, QStringLiteral("SEGUNDO"));
}

// bancoAoSair trims, then left-pads with zeros to three characters; empty input stays empty and
// longer input is not cut.
void TstTdmPagador::bancoAoSair_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("left");
    QTest::newRow("one digit") << "1"
                               << "001";
    QTest::newRow("two digits and a blank") << " 29"
                                            << "029";
    QTest::newRow("three digits") << "237"
                                  << "237";
    QTest::newRow("empty stays empty") << ""
                                       << "";
    QTest::newRow("longer is not cut") << "1234"
                                       << "1234";
}

void TstTdmPagador::bancoAoSair()
{
    QFETCH(QString, typed);
    QFETCH(QString, left);
    QCOMPARE(TdmPagador::bancoAoSair(typed), left);
}

// novo starts with the default bank and no codigo, so saving it inserts a new row.
void TstTdmPagador::newPayerStartsAtBanerj()
{
    const Pagador novo = TdmPagador::novo();
    QCOMPARE(novo.banco, QStringLiteral("029"));
    QCOMPARE(novo.nomeBanco, QStringLiteral("BANERJ"));
    QVERIFY(!novo.codigo);
    QVERIFY(novo.cnpj.isEmpty());
}

// cnpjFormatado masks only 14-character values, and letters are allowed in the first twelve
// positions; any other text comes back unchanged.
void TstTdmPagador::cnpjFormatado_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("14 digits") << "11222333000181"
                               << "11.222.333/0001-81";
    // Traced: "12ABC34501DE35" splits 2.3.3/4-2 into "12.ABC.345/01DE-35".
    QTest::newRow("letters among the first twelve") << "12ABC34501DE35"
                                                    << "12.ABC.345/01DE-35";
    QTest::newRow("other text as it is") << "1122233300018"
                                         << "1122233300018";
    QTest::newRow("empty") << ""
                           << "";
}

void TstTdmPagador::cnpjFormatado()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QCOMPARE(TdmPagador::cnpjFormatado(stored), shown);
}

// One payer gets a sheet pointing at it; excluir must refuse that payer with a DbError and still
// delete the other.
void TstTdmPagador::deletion()
{
    TdmPagador dm(m_dm->connection());
    Pagador used = valido();
    Pagador unused = valido();
    QCOMPARE(dm.salvar(used), std::nullopt);
    QCOMPARE(dm.salvar(unused), std::nullopt);
    // The sheet is inserted with plain SQL so that only its foreign key to the payer matters.
    SqlQuery(m_dm->connection(),
             QStringLiteral("INSERT INTO tbl_folha (nome_folha, cod_pagador) VALUES ('F', :p)"))
        .bind(QStringLiteral("p"), *used.codigo)
        .exec();

    try {
        dm.excluir(*used.codigo);
        // Reached only if excluir returned without throwing.
        QFAIL("a payer with sheets was deleted");
    } catch (const DbError &error) {
        QCOMPARE(error.message(),
                 QStringLiteral(
                     "Este pagador não pode ser excluído porque há folhas de pagamento que o utilizam."));
    }
    dm.excluir(*unused.codigo);
    // After the failed delete and the good one, only the payer that has a sheet remains.
    QCOMPARE(dm.listar(), QList<Pagador>{used});
}

// Bank 237 maps to form "01", bank "000" to "10", the other banks shown to "03", and an empty bank
// to an empty form.
void TstTdmPagador::paymentFormOfBank_data()
{
    QTest::addColumn<QString>("banco");
    QTest::addColumn<QString>("forma");
    QTest::newRow("Bradesco") << "237"
                              << "01";
    QTest::newRow("no account") << "000"
                                << "10";
    QTest::newRow("Itaú") << "341"
                          << "03";
    QTest::newRow("Banco do Brasil") << "001"
                                     << "03";
    QTest::newRow("no bank") << ""
                             << "";
}

void TstTdmPagador::paymentFormOfBank()
{
    QFETCH(QString, banco);
    QFETCH(QString, forma);
    QCOMPARE(formaPagamentoDoBanco(banco), forma);
}

void TstTdmPagador::paymentFormRows()
{
    // Checks the forms' codes and their order: "01", "03", "10".
    const QList<FormaPagamentoInfo> formas = listarFormasPagamento(m_dm->connection());
    QStringList codes;
    for (const FormaPagamentoInfo &forma : formas)
        codes.append(forma.codigo);
    QCOMPARE(codes, (QStringList{"01", "03", "10"}));
    QCOMPARE(lerFormaPagamento(m_dm->connection(), QStringLiteral("01")),
             (FormaPagamentoInfo{"01", QStringLiteral("CRÉDITO EM CONTA CORRENTE NO BRADESCO"),
                                 QStringLiteral("Crédito CC")}));
    // An unknown code gives std::nullopt rather than an empty record.
    QCOMPARE(lerFormaPagamento(m_dm->connection(), QStringLiteral("99")), std::nullopt);
}

void TstTdmPagador::states()
{
    // Expects 27 states, sorted strictly by uf from "AC" to "TO".
    const QList<Estado> estados = listarEstados(m_dm->connection());
    QCOMPARE(estados.size(), 27);
    QCOMPARE(estados.first(), (Estado{"AC", "ACRE"}));
    QCOMPARE(estados.last().uf, QStringLiteral("TO"));
    for (int i = 1; i < estados.size(); ++i)
        QVERIFY(estados.at(i - 1).uf < estados.at(i).uf);
    // The lookup ignores case, so "rj" is found.
    QVERIFY(estadoExiste(m_dm->connection(), QStringLiteral("rj")));
    QVERIFY(!estadoExiste(m_dm->connection(), QStringLiteral("XX")));
}

// Nothing here creates widgets, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TstTdmPagador)
#include "tst_tdmpagador.moc"
