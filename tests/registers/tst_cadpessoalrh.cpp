#include "common/registertypes.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "hr/hrdirectory.h"
#include "registers/tdmcadpessoal.h"
#include "scriptedinteraction.h"
#include "session/tdmprincipal.h"
#include "tst_cadpessoal_dados.h"

#include <QTest>

using namespace kelm;
using namespace Qt::StringLiterals;
using Message = test::ScriptedInteraction::Message;

namespace
{

// An HR server that cannot be reached, as the client library reports it.
class RhForaDoAr : public HrDirectory
{
public:
    std::optional<HrServidor> lookup(const QString &) override
    {
        throw HrUnavailable(QStringLiteral("Não foi possível conectar ao servidor do RH."));
    }
};

} // namespace

// The personnel register against the HR database: fill, active-servant rule, name rule and
// an unreachable server.
class TstCadPessoalRh : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void activeServantRule_data();
    void activeServantRule();
    void nameRule_data();
    void nameRule();
    void cpfEntry_data();
    void cpfEntry();
    void inssEntry_data();
    void inssEntry();
    void hrUnreachable();

private:
    ResultadoCadastro salvarSemMensagens(Pessoa p, bool novo);

    std::unique_ptr<test::TempDataFolder> m_pasta;
    std::unique_ptr<TdmPrincipal> m_dm;
    std::unique_ptr<LocalHrDirectory> m_rh;
    test::ScriptedInteraction m_ui;
    std::unique_ptr<TdmCadPessoal> m_dados;
    const QString m_cpfA = test::cpfValido(QStringLiteral("111444777"));
    const QString m_pisA = test::pisValido(QStringLiteral("1300000000"));
};

void TstCadPessoalRh::init()
{
    m_pasta = std::make_unique<test::TempDataFolder>();
    m_dm = m_pasta->createDatabase();
    m_dm->iniciarSessao(QStringLiteral("maria"), QStringLiteral("USUÁRIO"));
    m_rh = std::make_unique<LocalHrDirectory>(m_dm->connection());
    m_ui.clear();
    m_ui.confirmAnswers.clear();
    m_dados = std::make_unique<TdmCadPessoal>(*m_dm, *m_rh, m_ui);
    test::inserirPessoaDireto(*m_dm, m_cpfA, QStringLiteral("ANTONIO PAGADOR"), TipoCadastro::Autonomo, {},
                              m_pisA);
}

void TstCadPessoalRh::cleanup()
{
    m_dados.reset();
    m_rh.reset();
    m_dm.reset();
    m_pasta.reset();
}

ResultadoCadastro TstCadPessoalRh::salvarSemMensagens(Pessoa p, bool novo)
{
    const ResultadoCadastro r = m_dados->salvar(p, novo);
    m_ui.clear();
    return r;
}

void TstCadPessoalRh::activeServantRule_data()
{
    QTest::addColumn<bool>("noRh");
    QTest::addColumn<bool>("impedir");
    QTest::addColumn<bool>("novo");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("recusa");
    QTest::addColumn<int>("regime");

    const QString ehServidor = u"ESSA PESSOA É SERVIDOR ATIVO.\r\n\r\nALTERE O \"TIPO DE CADASTRO\"."_s;
    const QString naoEh = u"ESSA PESSOA NÃO É SERVIDOR ATIVO.\r\n\r\nALTERE O \"TIPO DE CADASTRO\"."_s;
    const QString com = TipoCadastro::ServidorSemInssComIr, sem = TipoCadastro::ServidorSemInssSemIr;
    const QString aut = TipoCadastro::Autonomo;
    QTest::newRow("in HR, servant type") << true << false << false << sem << QString() << 7;
    QTest::newRow("in HR, other type") << true << false << false << aut << ehServidor << 0;
    QTest::newRow("not in HR, servant type") << false << false << false << com << naoEh << 0;
    QTest::newRow("not in HR, other type") << false << false << false << aut << QString() << 0;
    QTest::newRow("switch on, servant type") << true << true << false << com << naoEh << 0;
    QTest::newRow("switch on, other type") << true << true << false << aut << QString() << 0;
    QTest::newRow("new person, not in HR") << false << false << true << com << QString() << 0;
    QTest::newRow("new person, in HR") << true << false << true << aut << QString() << 0;
}

void TstCadPessoalRh::activeServantRule()
{
    QFETCH(bool, noRh);
    QFETCH(bool, impedir);
    QFETCH(bool, novo);
    QFETCH(QString, tipo);
    QFETCH(QString, recusa);
    QFETCH(int, regime);

    Pessoa p = test::pessoaCompleta();
    if (!novo)
        QVERIFY(salvarSemMensagens(p, true).aceito);
    if (noRh)
        test::inserirServidorRh(*m_dm, {p.cpf, p.nome, {}, {}, {}, u"7"_s, {}, {}});
    test::impedirValidacaoRh(*m_dm, impedir);
    p.tipoCadastro = tipo;

    const ResultadoCadastro r = m_dados->salvar(p, novo);
    if (recusa.isEmpty()) {
        QVERIFY(r.aceito);
        QCOMPARE(m_ui.messages, (QList<Message>{{u"information"_s, test::MensagemSalvo}}));
        QCOMPARE(m_dados->pessoa(p.cpf)->codRegimeServidor, regime);
        QCOMPARE(m_dados->pessoa(p.cpf)->tipoCadastro, tipo);
    } else {
        QVERIFY(!r.aceito);
        QCOMPARE(r.foco, CampoTipoCadastro);
        QCOMPARE(m_ui.messages, (QList<Message>{{u"error"_s, recusa}}));
        QCOMPARE(m_dados->pessoa(p.cpf)->tipoCadastro, TipoCadastro::Autonomo);
    }
}

void TstCadPessoalRh::nameRule_data()
{
    QTest::addColumn<bool>("impedir");
    QTest::addColumn<QString>("nomeGravado");
    QTest::addColumn<QStringList>("mensagens");
    QTest::newRow("validation on") << false << u"JOSE DA SILVA"_s
                                   << QStringList{
                                          u"Este CPF consta no banco de dados da ZVT com o seguinte nome: "
                                          u"'JOSÉ DA SILVA'. Clique em OK para alterar o nome. Para utlizar "
                                          u"outro nome altere o cadastro da ZVT."_s,
                                          test::MensagemSalvo};
    QTest::newRow("switch on") << true << u"JOSE SILVA"_s << QStringList{test::MensagemSalvo};
}

void TstCadPessoalRh::nameRule()
{
    QFETCH(bool, impedir);
    QFETCH(QString, nomeGravado);
    QFETCH(QStringList, mensagens);
    Pessoa p = test::pessoaCompleta();
    test::inserirServidorRh(*m_dm, {p.cpf, u"JOSÉ DA SILVA"_s, {}, {}, {}, {}, {}, {}});
    test::impedirValidacaoRh(*m_dm, impedir);
    p.nome = QStringLiteral("JOSE SILVA");
    QVERIFY(m_dados->salvar(p, true).aceito);
    QCOMPARE(m_ui.texts(), mensagens);
    QCOMPARE(m_dados->pessoa(p.cpf)->nome, nomeGravado);
}

void TstCadPessoalRh::cpfEntry_data()
{
    QTest::addColumn<QString>("cpf");
    QTest::addColumn<bool>("impedir");
    QTest::addColumn<QString>("tipoAntes");
    QTest::addColumn<QString>("foco");
    QTest::addColumn<QStringList>("mensagens");
    QTest::addColumn<QStringList>(
        "preenchido"); // name, type, bank, branch, account, digit, INSS, reg., regime

    const QString servidor = test::cpfValido(u"390533447"_s);
    const QString com = TipoCadastro::ServidorSemInssComIr, sem = TipoCadastro::ServidorSemInssSemIr;
    const QStringList doRh{u"JOÃO SERVIDOR"_s, com,           u"001"_s, u"012"_s, u"12345"_s, u"6"_s,
                           u"12345678901"_s,   u"00123456"_s, u"7"_s};
    QStringList mantido = doRh;
    mantido[1] = sem;
    const QStringList vazio{
        QString(), TipoCadastro::Autonomo, QString(), QString(), QString(), QString(), QString(), QString(),
        u"0"_s};
    QTest::newRow("found") << servidor << false << TipoCadastro::Autonomo << CampoNome << QStringList()
                           << doRh;
    QTest::newRow("found, servant type kept")
        << servidor << false << sem << CampoNome << QStringList() << mantido;
    // HR typed a bank that is not a number: reported, never bank "000" (payment order).
    QStringList semBanco = doRh;
    semBanco[0] = u"ANA SERVIDORA"_s;
    semBanco[2] = semBanco[3] = semBanco[4] = semBanco[5] = QString();
    QTest::newRow("HR bank not a number")
        << test::cpfValido(u"390533455"_s) << false << TipoCadastro::Autonomo << CampoNome
        << QStringList{u"O cadastro da ZVT deste CPF traz o código de banco \"BB\" que não é um número. Os "
                       u"dados bancários não foram copiados: digite o banco, a agência, a conta e o DV."_s}
        << semBanco;
    QTest::newRow("HR branch not a number")
        << test::cpfValido(u"390533463"_s) << false << TipoCadastro::Autonomo << CampoNome
        << QStringList{u"O cadastro da ZVT deste CPF traz o código de agência \"12-X\" que não é um número. "
                       u"Os dados bancários não foram copiados: digite o banco, a agência, a conta e o DV."_s}
        << semBanco;
    QTest::newRow("switch on") << servidor << true << TipoCadastro::Autonomo << CampoNome << QStringList()
                               << vazio;
    QTest::newRow("not in HR") << test::cpfValido(u"987654321"_s) << false << TipoCadastro::Autonomo
                               << CampoNome << QStringList() << vazio;
    QTest::newRow("invalid") << u"39053344700"_s << false << TipoCadastro::Autonomo << CampoCpf
                             << QStringList{u"CPF inválido."_s} << vazio;
    QTest::newRow("registered") << m_cpfA << false << TipoCadastro::Autonomo << BotaoCancelar
                                << QStringList{u"CPF já foi cadastrado!"_s} << vazio;
}

void TstCadPessoalRh::cpfEntry()
{
    QFETCH(QString, cpf);
    QFETCH(bool, impedir);
    QFETCH(QString, tipoAntes);
    QFETCH(QString, foco);
    QFETCH(QStringList, mensagens);
    QFETCH(QStringList, preenchido);
    test::inserirServidorRh(*m_dm, {test::cpfValido(u"390533447"_s), u"JOÃO SERVIDOR"_s, u"1"_s, u"12"_s,
                                    u"123456"_s, u"7"_s, u"123.45678.90-1"_s, u"00123456"_s});
    test::inserirServidorRh(*m_dm, {test::cpfValido(u"390533455"_s), u"ANA SERVIDORA"_s, u"BB"_s, u"12"_s,
                                    u"123456"_s, u"7"_s, u"123.45678.90-1"_s, u"00123456"_s});
    test::inserirServidorRh(*m_dm, {test::cpfValido(u"390533463"_s), u"ANA SERVIDORA"_s, u"1"_s, u"12-X"_s,
                                    u"123456"_s, u"7"_s, u"123.45678.90-1"_s, u"00123456"_s});
    test::impedirValidacaoRh(*m_dm, impedir);

    Pessoa p;
    p.cpf = cpf;
    p.tipoCadastro = tipoAntes;
    p.matricula = QStringLiteral("velha");
    p.codRegimeServidor = 3;
    p.cpfIdentificadorUnico = true;
    const ResultadoCadastro r = m_dados->entradaCpf(p);
    QCOMPARE(r.foco, foco);
    QCOMPARE(m_ui.texts(), mensagens);
    if (!r.aceito)
        return;
    QCOMPARE(QStringList({p.nome, p.tipoCadastro, p.banco, p.agencia, p.conta, p.dvConta, p.numDocInss,
                          p.matricula, QString::number(p.codRegimeServidor)}),
             preenchido);
    QCOMPARE(p.cpfIdentificadorUnico, std::optional<bool>(false));
}

void TstCadPessoalRh::inssEntry_data()
{
    QTest::addColumn<QString>("numero");
    QTest::addColumn<bool>("unico");
    QTest::addColumn<bool>("inserindo");
    QTest::addColumn<QString>("foco");
    QTest::addColumn<QStringList>("mensagens");
    const QString valido = test::pisValido(u"1250000000"_s);
    const QString invalido = valido.chopped(1) + (valido.endsWith(u'1') ? u'2' : u'1');
    QTest::newRow("zeros") << u"00000000000"_s << false << false << CampoRg << QStringList();
    QTest::newRow("valid, inserting") << valido << false << true << CampoRg << QStringList();
    QTest::newRow("valid, editing") << valido << false << false << QString() << QStringList();
    QTest::newRow("invalid") << invalido << false << true << CampoNumeroInss
                             << QStringList{u"Número do Documento do INSS inválido."_s};
    QTest::newRow("invalid, unique CPF") << invalido << true << true << CampoRg << QStringList();
    QTest::newRow("taken") << m_pisA << false << true << QString()
                           << QStringList{test::MensagemInssDuplicado};
}

void TstCadPessoalRh::inssEntry()
{
    QFETCH(QString, numero);
    QFETCH(bool, unico);
    QFETCH(bool, inserindo);
    QFETCH(QString, foco);
    QFETCH(QStringList, mensagens);
    Pessoa p = test::pessoaCompleta();
    p.numDocInss = numero;
    p.cpfIdentificadorUnico = unico;
    const ResultadoCadastro r = m_dados->entradaNumeroInss(p, inserindo);
    QCOMPARE(r.foco, foco);
    QCOMPARE(m_ui.texts(), mensagens);
    QCOMPARE(r.duplicidade.has_value(), numero == m_pisA);
}

void TstCadPessoalRh::hrUnreachable()
{
    RhForaDoAr foraDoAr;
    TdmCadPessoal dados(*m_dm, foraDoAr, m_ui);
    const QList<Message> falha{{u"error"_s, u"Não foi possível conectar ao servidor do RH."_s}};

    Pessoa p = test::pessoaCompleta();
    const Pessoa digitada = p;
    QVERIFY(!dados.entradaCpf(p).aceito);
    QCOMPARE(m_ui.messages, falha);
    QCOMPARE(p, digitada);

    m_ui.clear();
    const ResultadoCadastro r = dados.salvar(p, true);
    QVERIFY(!r.aceito);
    QCOMPARE(m_ui.messages, falha);
    QVERIFY(!dados.cpfCadastrado(p.cpf));

    // The lookup is made with the switch on as well.
    test::impedirValidacaoRh(*m_dm, true);
    m_ui.clear();
    QVERIFY(!dados.salvar(p, true).aceito);
    QCOMPARE(m_ui.messages, falha);
}

QTEST_GUILESS_MAIN(TstCadPessoalRh)
#include "tst_cadpessoalrh.moc"
