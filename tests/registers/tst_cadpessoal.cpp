#include "common/registertypes.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "hr/hrdirectory.h"
#include "registers/tdmcadpessoal.h"
#include "scriptedinteraction.h"
#include "session/tdmprincipal.h"
#include "tst_cadpessoal_dados.h"
#include "util/bankdigits.h"

#include <QTest>

using namespace kelm;
using namespace Qt::StringLiterals;
using Message = test::ScriptedInteraction::Message;

namespace
{

// "campo=valor" changes applied to a person; "@A" is the registered payer's CPF, "@B" the
// person's own CPF, "@PISA" the payer's INSS number.
void aplicar(Pessoa &p, const QStringList &alteracoes, const QString &cpfA, const QString &pisA)
{
    for (const QString &alteracao : alteracoes) {
        const QString campo = alteracao.section(u'=', 0, 0);
        QString valor = alteracao.section(u'=', 1);
        valor.replace(QStringLiteral("@PISA"), pisA).replace(QStringLiteral("@A"), cpfA);
        valor.replace(QStringLiteral("@B"), p.cpf);
        QString *alvo = campo == u"cpf"           ? &p.cpf
                        : campo == u"nome"        ? &p.nome
                        : campo == u"tipo"        ? &p.tipoCadastro
                        : campo == u"rg"          ? &p.rg
                        : campo == u"orgao"       ? &p.orgaoRg
                        : campo == u"dependentes" ? &p.numDependentes
                        : campo == u"banco"       ? &p.banco
                        : campo == u"agencia"     ? &p.agencia
                        : campo == u"conta"       ? &p.conta
                        : campo == u"dv"          ? &p.dvConta
                        : campo == u"inss"        ? &p.numDocInss
                        : campo == u"pagador"     ? &p.cpfPagadorPensao
                        : campo == u"tipoPensao"  ? &p.tipoPensao
                                                  : nullptr;
        QVERIFY2(alvo, qPrintable(campo));
        *alvo = valor;
    }
}

} // namespace

class TstCadPessoal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void checksInOrder_data();
    void checksInOrder();
    void wrongAccountDigit_data();
    void wrongAccountDigit();
    void bankNormalisation_data();
    void bankNormalisation();
    void storedForms();
    void inssKindByRange_data();
    void inssKindByRange();
    void uniqueCpfSkipsInssChecks();
    void duplicateInssNamesTheNumber();
    void deletion_data();
    void deletion();
    void search_data();
    void search();
    void typeList();

private:
    ResultadoCadastro salvarSemMensagens(Pessoa p, bool novo);
    QStringList armazenada(const QString &cpf);

    std::unique_ptr<test::TempDataFolder> m_pasta;
    std::unique_ptr<TdmPrincipal> m_dm;
    std::unique_ptr<LocalHrDirectory> m_rh;
    test::ScriptedInteraction m_ui;
    std::unique_ptr<TdmCadPessoal> m_dados;
    const QString m_cpfA = test::cpfValido(QStringLiteral("111444777"));
    const QString m_pisA = test::pisValido(QStringLiteral("1300000000"));
};

void TstCadPessoal::init()
{
    m_pasta = std::make_unique<test::TempDataFolder>();
    m_dm = m_pasta->createDatabase();
    m_dm->iniciarSessao(QStringLiteral("maria"), QStringLiteral("USUÁRIO"));
    m_rh = std::make_unique<LocalHrDirectory>(m_dm->connection());
    m_ui.clear();
    m_dados = std::make_unique<TdmCadPessoal>(*m_dm, *m_rh, m_ui);
    test::inserirPessoaDireto(*m_dm, m_cpfA, QStringLiteral("ANTONIO PAGADOR"), TipoCadastro::Autonomo, {},
                              m_pisA);
}

void TstCadPessoal::cleanup()
{
    m_dados.reset();
    m_rh.reset();
    m_dm.reset();
    m_pasta.reset();
    m_ui.verifyAllUsed();
}

ResultadoCadastro TstCadPessoal::salvarSemMensagens(Pessoa p, bool novo)
{
    const ResultadoCadastro r = m_dados->salvar(p, novo);
    m_ui.clear();
    return r;
}

// The stored row in the columns the save normalises.
QStringList TstCadPessoal::armazenada(const QString &cpf)
{
    SqlQuery q(
        m_dm->connection(),
        QStringLiteral("SELECT numbanco_cadpessoal, agencia_cadpessoal, conta_cadpessoal, "
                       "dacconta_cadpessoal, cod_formapgto, cpfPagadorPensao, tipoPensao, "
                       "salbruto_cadpessoal, numdepend_cadpessoal, auxilioAlimentacao, nome_cadpessoal, "
                       "nomereduz_cadpessoal, rg_cadpessoal FROM tbl_cadpessoal WHERE cpf_cadpessoal = :c"));
    q.bind(QStringLiteral("c"), cpf).exec();
    QStringList valores;
    if (q.next()) {
        for (int i = 0; i < 13; ++i)
            valores.append(q.value(i).toString());
    }
    return valores;
}

void TstCadPessoal::checksInOrder_data()
{
    QTest::addColumn<bool>("existente");
    QTest::addColumn<QStringList>("alteracoes");
    QTest::addColumn<QString>("tipoMensagem");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QString>("foco");

    const QString erro = QStringLiteral("error");
    const QString info = QStringLiteral("information");
    const QString pens = QStringLiteral("tipo=") + TipoCadastro::Pensionista;
    const QString pisErrado = test::pisValido(QStringLiteral("1250000000")).chopped(1) + u'9';
    QTest::newRow("short CPF") << false << QStringList{u"cpf=123"_s} << erro << u"CPF inválido."_s
                               << CampoCpf;
    QTest::newRow("CPF digits") << false << QStringList{u"cpf=12345678900"_s} << erro << u"CPF inválido."_s
                                << CampoCpf;
    QTest::newRow("CPF registered") << false << QStringList{u"cpf=@A"_s} << erro
                                    << u"CPF já foi cadastrado!"_s << BotaoCancelar;
    QTest::newRow("payer missing") << false << QStringList{pens, u"pagador= "_s} << erro
                                   << u"Falta número no CPF."_s << CampoCpfPagadorPensao;
    QTest::newRow("payer invalid") << false << QStringList{pens, u"pagador=11111111112"_s} << erro
                                   << u"CPF do pagador da pensão é inválido."_s << CampoCpfPagadorPensao;
    QTest::newRow("payer unknown") << false
                                   << QStringList{pens, u"pagador="_s + test::cpfValido(u"987654321"_s)}
                                   << erro << u"O CPF desse pagador de pensão não está cadastrado."_s
                                   << CampoCpfPagadorPensao;
    QTest::newRow("payer is the person")
        << true << QStringList{pens, u"pagador=@B"_s, u"tipoPensao=1"_s} << erro
        << u"CPF do pensionista é igual ao do pagador."_s << CampoCpfPagadorPensao;
    QTest::newRow("pension kind") << false << QStringList{pens, u"pagador=@A"_s, u"tipoPensao=0"_s} << erro
                                  << u"Você deve escolher o Tipo de Pensão."_s << CampoTipoPensao;
    QTest::newRow("name") << false << QStringList{u"nome=   "_s} << erro << u"Você deve digitar um Nome."_s
                          << CampoNome;
    QTest::newRow("type") << false << QStringList{u"tipo="_s} << erro
                          << u"Você deve selecionar um Tipo de Cadastro."_s << CampoTipoCadastro;
    QTest::newRow("RG") << false << QStringList{u"rg= "_s} << erro << u"Você deve digitar um RG."_s
                        << CampoRg;
    QTest::newRow("issuer") << false << QStringList{u"orgao="_s} << erro
                            << u"Você deve fornecer um Orgão para o RG."_s << CampoOrgaoRg;
    QTest::newRow("dependants") << false << QStringList{u"dependentes=2a"_s} << erro
                                << u"O número de dependentes não é válido."_s << CampoDependentes;
    QTest::newRow("branch 0000") << false << QStringList{u"agencia=0000"_s} << erro
                                 << u"Você deve digitar uma agência."_s << CampoAgencia;
    QTest::newRow("account 000") << false << QStringList{u"conta= 000"_s} << erro
                                 << u"Você deve digitar uma conta."_s << CampoConta;
    QTest::newRow("check digit") << false << QStringList{u"dv= "_s} << erro
                                 << u"Você deve digitar o DV da conta."_s << CampoDac;
    QTest::newRow("INSS wrong digit") << false << QStringList{u"inss="_s + pisErrado} << info
                                      << u"Número do Documento do INSS inválido."_s << CampoNumeroInss;
    // Missing, not wrong: the message says what is to be done.
    QTest::newRow("INSS empty") << false << QStringList{u"inss="_s} << erro
                                << u"O NIT/PIS/PASEP é obrigatório para este tipo de cadastro."_s
                                << CampoNumeroInss;
    QTest::newRow("INSS zeros") << false << QStringList{u"inss=00000000000"_s} << erro
                                << u"Você deve digitar um número de documento do INSS válido."_s
                                << CampoNumeroInss;
    QTest::newRow("INSS letter") << false << QStringList{u"inss=12345A78901"_s} << erro
                                 << u"'A' não é um número válido."_s << CampoNumeroInss;
    QTest::newRow("INSS taken") << false << QStringList{u"inss=@PISA"_s} << erro
                                << test::MensagemInssDuplicado << CampoNumeroInss;
    QTest::newRow("payer before name") << false << QStringList{pens, u"pagador="_s, u"nome="_s} << erro
                                       << u"Falta número no CPF."_s << CampoCpfPagadorPensao;
    QTest::newRow("name before RG") << false << QStringList{u"nome="_s, u"rg="_s} << erro
                                    << u"Você deve digitar um Nome."_s << CampoNome;
    QTest::newRow("RG before branch")
        << false << QStringList{u"rg="_s, u"agencia=0"_s} << erro << u"Você deve digitar um RG."_s << CampoRg;
    QTest::newRow("account digit first")
        << false << QStringList{u"banco=1"_s, u"conta=123"_s, u"dv=Z"_s, u"nome="_s} << erro
        << u"A conta do Banco do Brasil está incorreta!"_s << CampoDac;
}

void TstCadPessoal::checksInOrder()
{
    QFETCH(bool, existente);
    QFETCH(QStringList, alteracoes);
    QFETCH(QString, tipoMensagem);
    QFETCH(QString, mensagem);
    QFETCH(QString, foco);

    Pessoa p = test::pessoaCompleta();
    if (existente)
        QVERIFY(salvarSemMensagens(p, true).aceito);
    const QStringList antes = armazenada(p.cpf);
    aplicar(p, alteracoes, m_cpfA, m_pisA);

    const Pessoa digitada = p;
    const ResultadoCadastro r = m_dados->salvar(p, !existente);
    QVERIFY(!r.aceito);
    QCOMPARE(r.foco, foco);
    QVERIFY(!m_ui.messages.isEmpty());
    QCOMPARE(m_ui.messages.last(), (Message{tipoMensagem, mensagem}));
    QVERIFY(!m_ui.texts().contains(test::MensagemSalvo));
    QCOMPARE(p, digitada);
    QCOMPARE(armazenada(test::pessoaCompleta().cpf), antes);
}

void TstCadPessoal::wrongAccountDigit_data()
{
    QTest::addColumn<QString>("banco");
    QTest::addColumn<QString>("certo");
    QTest::addColumn<QString>("mensagem");
    const QString ag = QStringLiteral("1234"), conta = QStringLiteral("5678");
    QTest::newRow("BB") << u"1"_s << DvContaBB(conta) << u"A conta do Banco do Brasil está incorreta!"_s;
    QTest::newRow("Bradesco") << u"237"_s << DvContaBradesco(conta)
                              << u"A conta do Banco Bradesco está incorreta!"_s;
    QTest::newRow("Itaú") << u"341"_s << DvContaItau(ag, conta) << u"A conta do Banco Itaú está incorreta!"_s;
    QTest::newRow("Santander") << u"33"_s << DvContaSantander(ag, conta)
                               << u"A conta do Banco Santander está incorreta!"_s;
    QTest::newRow("CEF") << u"104"_s << DvContaCEF(ag, conta) << u"A conta do Banco CEF está incorreta!"_s;
}

void TstCadPessoal::wrongAccountDigit()
{
    QFETCH(QString, banco);
    QFETCH(QString, certo);
    QFETCH(QString, mensagem);
    Pessoa p = test::pessoaCompleta();
    p.banco = banco;
    p.agencia = QStringLiteral("01234");
    p.conta = QStringLiteral("005678");
    p.dvConta = certo == u"7" ? QStringLiteral("8") : QStringLiteral("7");
    const ResultadoCadastro r = m_dados->salvar(p, true);
    QVERIFY(!r.aceito);
    QCOMPARE(m_ui.messages, (QList<Message>{{u"error"_s, mensagem}}));
    QVERIFY(!m_dados->cpfCadastrado(p.cpf));

    m_ui.clear();
    p.dvConta = certo;
    QVERIFY(m_dados->salvar(p, true).aceito);
}

void TstCadPessoal::bankNormalisation_data()
{
    QTest::addColumn<QStringList>("digitado"); // bank, branch, account, check digit
    QTest::addColumn<QStringList>("gravado");  // the same and the payment form
    const QString dvBb = DvContaBB(u"123"_s);
    QTest::newRow("bank 1, branch 12, account 123")
        << QStringList{u"1"_s, u"12"_s, u"123"_s, dvBb}
        << QStringList{u"001"_s, u"00012"_s, u"000000000123"_s, dvBb + u' ', u"03"_s};
    QTest::newRow("check digit 5, zeros and blanks")
        << QStringList{u" 7 56"_s, u"0012"_s, u"00045"_s, u" 5"_s}
        << QStringList{u"756"_s, u"00012"_s, u"000000000045"_s, u"5 "_s, u"03"_s};
    QTest::newRow("payment order drops the bank data")
        << QStringList{u"000"_s, u"1234"_s, u"99999"_s, u"7"_s}
        << QStringList{u"000"_s, u"00000"_s, u"000000000000"_s, u"0 "_s, u"10"_s};
    QTest::newRow("Bradesco") << QStringList{u"237"_s, u"1"_s, u"123"_s, DvContaBradesco(u"123"_s)}
                              << QStringList{u"237"_s, u"00001"_s, u"000000000123"_s,
                                             DvContaBradesco(u"123"_s) + u' ', u"01"_s};
    QTest::newRow("two-character digit")
        << QStringList{u"756"_s, u"1"_s, u"2"_s, u"10"_s}
        << QStringList{u"756"_s, u"00001"_s, u"000000000002"_s, u"10"_s, u"03"_s};
}

void TstCadPessoal::bankNormalisation()
{
    QFETCH(QStringList, digitado);
    QFETCH(QStringList, gravado);
    Pessoa p = test::pessoaCompleta();
    p.banco = digitado[0];
    p.agencia = digitado[1];
    p.conta = digitado[2];
    p.dvConta = digitado[3];
    QVERIFY(m_dados->salvar(p, true).aceito);
    QCOMPARE(m_ui.messages, (QList<Message>{{u"information"_s, test::MensagemSalvo}}));
    QCOMPARE(armazenada(p.cpf).mid(0, 5), gravado);
    QCOMPARE(QStringList({p.banco, p.agencia, p.conta, p.dvConta, p.formaPagamento}), gravado);
}

void TstCadPessoal::storedForms()
{
    Pessoa p = test::pessoaCompleta();
    p.nome = QStringLiteral("  JOSÉ DA CONCEIÇÃO ANDRADE DE ASSUNÇÃO  ");
    p.rg = QStringLiteral(" 99 ");
    p.cpfPagadorPensao = QStringLiteral("11111111112"); // ignored outside PENSIONISTA
    p.tipoPensao = QStringLiteral("2");
    QVERIFY(m_dados->salvar(p, true).aceito);
    const QStringList linha = armazenada(p.cpf);
    QCOMPARE(linha.mid(5), (QStringList{u"00000000000"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s,
                                        u"JOSE DA CONCEICAO ANDRADE DE ASSUNCAO"_s,
                                        u"JOSE DA CONCEICAO ANDRADE DE A"_s, u"99"_s}));
    const std::optional<Pessoa> lida = m_dados->pessoa(p.cpf);
    QVERIFY(lida);
    QCOMPARE(*lida, p);
    QCOMPARE(lida->cpfIdentificadorUnico, std::optional<bool>(false));
}

void TstCadPessoal::inssKindByRange_data()
{
    QTest::addColumn<QString>("numero");
    QTest::addColumn<int>("tipo"); // 0: no kind derived
    const auto linha = [](const char *dez, int tipo) {
        QTest::addRow("%s", dez) << test::pisValido(QString::fromLatin1(dez)) << tipo;
    };
    linha("1000000000", 0);
    linha("1000000001", 3);
    linha("1010000000", 3);
    linha("1022000000", 3);
    linha("1022000001", 2);
    linha("1089999999", 2);
    linha("1090000000", 1);
    linha("1100000000", 1);
    linha("1199999999", 1);
    linha("1200000000", 0);
    linha("1250000000", 2);
    linha("1669999999", 2);
    linha("1670000000", 1);
    linha("1689999999", 1);
    linha("1690000000", 2);
    linha("1700000000", 0);
    linha("1700000001", 3);
    linha("2999999999", 1);
    linha("3000000000", 0);
    QTest::newRow("ends in P") << u"1234567890P"_s << 2;
    QTest::newRow("ends in S, any digits") << u"ABCDEFGHIJS"_s << 0;
}

void TstCadPessoal::inssKindByRange()
{
    QFETCH(QString, numero);
    QFETCH(int, tipo);
    Pessoa p = test::pessoaCompleta();
    p.numDocInss = numero;
    QVERIFY(m_dados->salvar(p, true).aceito);
    QCOMPARE(m_dados->pessoa(p.cpf)->docInss, tipo ? std::optional<int>(tipo) : std::nullopt);
}

void TstCadPessoal::uniqueCpfSkipsInssChecks()
{
    Pessoa p = test::pessoaCompleta();
    p.cpfIdentificadorUnico = true;
    p.numDocInss.clear();
    QVERIFY(salvarSemMensagens(p, true).aceito);

    Pessoa outra = test::pessoaCompleta();
    outra.cpf = test::cpfValido(QStringLiteral("222333444"));
    outra.cpfIdentificadorUnico = true;
    outra.numDocInss = m_pisA; // held by somebody else: not looked at
    QVERIFY(m_dados->salvar(outra, true).aceito);
    QCOMPARE(m_dados->pessoa(outra.cpf)->numDocInss, m_pisA);
    QCOMPARE(m_dados->pessoa(outra.cpf)->cpfIdentificadorUnico, std::optional<bool>(true));
}

void TstCadPessoal::duplicateInssNamesTheNumber()
{
    Pessoa p = test::pessoaCompleta();
    p.tipoCadastro = QStringLiteral("Autônomo"); // mixed case: not a validated type
    p.numDocInss = u' ' + m_pisA;
    const ResultadoCadastro r = m_dados->salvar(p, true);
    QVERIFY(!r.aceito);
    QCOMPARE(r.duplicidade, (DuplicidadeInss{m_pisA, p.cpf}));
}

void TstCadPessoal::deletion_data()
{
    QTest::addColumn<bool>("resposta");
    QTest::addColumn<bool>("comItens");
    QTest::addColumn<bool>("excluida");
    QTest::addColumn<QStringList>("mensagens");
    QTest::addColumn<QStringList>("eventos");
    const QString pergunta = u"Confirma exclusão de ANTONIO PAGADOR ?"_s;
    const QString evento = u"maria | EXCLUSÃO de Pessoa: ANTONIO PAGADOR ;"_s;
    QTest::newRow("deleted") << true << false << true << QStringList{pergunta} << QStringList{evento};
    QTest::newRow("has payments")
        << true << true << false
        << QStringList{pergunta, u"O REGISTRO NÃO SERÁ EXCLUÍDO, POIS ESTÁ ASSOCIADO EM ALGUM PAGAMENTO!"_s}
        << QStringList{evento};
    QTest::newRow("answer No") << false << false << false << QStringList{pergunta} << QStringList();
}

void TstCadPessoal::deletion()
{
    QFETCH(bool, resposta);
    QFETCH(bool, comItens);
    QFETCH(bool, excluida);
    QFETCH(QStringList, mensagens);
    QFETCH(QStringList, eventos);
    if (comItens)
        test::inserirItemDeFolha(*m_dm, m_cpfA);
    m_ui.confirmAnswers.enqueue(resposta);
    QCOMPARE(m_dados->excluir(m_cpfA, u"ANTONIO PAGADOR"_s), excluida);
    QCOMPARE(m_ui.texts(), mensagens);
    QCOMPARE(m_dados->cpfCadastrado(m_cpfA), !excluida);
    QCOMPARE(test::auditRows(*m_dm), eventos);
}

void TstCadPessoal::search_data()
{
    QTest::addColumn<int>("modo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("encontrado"); // name of the person found, or the message
    QTest::newRow("prefix, name order") << int(ModoBusca::Nome) << u"SIL"_s << u"SILVA ANTONIO"_s;
    QTest::newRow("accent typed") << int(ModoBusca::Nome) << u"JOSÉ"_s << u"JOSE BRAGA"_s;
    QTest::newRow("accent stored") << int(ModoBusca::Nome) << u"JOAO"_s << u"JOÃO ÁVILA"_s;
    QTest::newRow("only at the start") << int(ModoBusca::Nome) << u"ANTONIO"_s << u"ANTONIO PAGADOR"_s;
    QTest::newRow("case matters") << int(ModoBusca::Nome) << u"sil"_s << u"Nome não encontrado."_s;
    QTest::newRow("registration") << int(ModoBusca::Matricula) << u"778899"_s << u"JOSE BRAGA"_s;
    QTest::newRow("registration missing")
        << int(ModoBusca::Matricula) << u"1"_s << u"Matrícula não encontrada."_s;
    QTest::newRow("CPF with punctuation") << int(ModoBusca::Cpf) << u"529.982.247-25"_s << u"SILVA ANTONIO"_s;
    QTest::newRow("CPF missing") << int(ModoBusca::Cpf) << u"12345678909"_s << u"CPF não encontrado."_s;
}

void TstCadPessoal::search()
{
    QFETCH(int, modo);
    QFETCH(QString, texto);
    QFETCH(QString, encontrado);
    const auto inserir = [this](const char *nove, const QString &nome, const QString &matricula = {}) {
        test::inserirPessoaDireto(*m_dm, test::cpfValido(QString::fromLatin1(nove)), nome,
                                  TipoCadastro::Autonomo, matricula);
    };
    inserir("529982247", u"SILVA ANTONIO"_s);
    inserir("222333444", u"SILVEIRA"_s);
    inserir("333444555", u"SIMONE"_s);
    inserir("444555666", u"JOSE BRAGA"_s, u"778899"_s);
    inserir("555666777", u"JOÃO ÁVILA"_s);
    inserir("666777888", u"ANA SILVA"_s);

    const std::optional<QString> cpf = m_dados->localizar(ModoBusca(modo), texto);
    if (cpf) {
        QVERIFY(m_ui.messages.isEmpty());
        QCOMPARE(m_dados->pessoa(*cpf)->nome, encontrado);
    } else {
        QCOMPARE(m_ui.messages, (QList<Message>{{u"error"_s, encontrado}}));
    }
}

void TstCadPessoal::typeList()
{
    const QStringList tipos = m_dados->tiposCadastro();
    QVERIFY(!tipos.contains(TipoCadastro::ServidorBolsistaComRetencaoIr));
    QVERIFY(!tipos.contains(TipoCadastro::ServidorBolsistaIsentoIr));
    QVERIFY(tipos.contains(TipoCadastro::Autonomo));
    QVERIFY(tipos.contains(TipoCadastro::Pensionista));
    QStringList ordenados = tipos;
    ordenados.sort();
    QCOMPARE(tipos, ordenados);
}

QTEST_GUILESS_MAIN(TstCadPessoal)
#include "tst_cadpessoal.moc"
