#include "common/registertypes.h"
#include "hr/hrrules.h"

#include <QTest>

using namespace kelm;

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(kelm::ChamadorRh)
Q_DECLARE_METATYPE(kelm::PreenchimentoPessoaRh)

namespace QTest
{
template <> char *toString(const std::optional<QString> &value)
{
    return value ? QTest::toString(*value) : qstrdup("nullopt");
}
} // namespace QTest

namespace
{

const QString comIr = TipoCadastro::ServidorSemInssComIr;
const QString semIr = TipoCadastro::ServidorSemInssSemIr;
const QString autonomo = TipoCadastro::Autonomo;

const QString salvarEhServidor =
    QStringLiteral("ESSA PESSOA É SERVIDOR ATIVO.\r\n\r\nALTERE O \"TIPO DE CADASTRO\".");
const QString salvarNaoEhServidor =
    QStringLiteral("ESSA PESSOA NÃO É SERVIDOR ATIVO.\r\n\r\nALTERE O \"TIPO DE CADASTRO\".");
const QString importarEhServidor = QStringLiteral("ESSA PESSOA É SERVIDOR ATIVO - TIPO DE CADASTRO INVÁLIDO");
const QString importarNaoEhServidor =
    QStringLiteral("ESSA PESSOA NÃO É SERVIDOR ATIVO  - TIPO DE CADASTRO INVÁLIDO");

QString folha(const QString &nome, const QString &situacao)
{
    return QStringLiteral("A PESSOA:  ") + nome + QStringLiteral("\r\n\r\n") + situacao +
           QStringLiteral("\r\n\r\nCORRIJA O \"TIPO DE CADASTRO\" DESSA PESSOA ANTES DE CONTINUAR.");
}

HrServidor servidorRh()
{
    HrServidor servidor;
    servidor.cpf = QStringLiteral("12345678909");
    servidor.nome = QStringLiteral("JOSÉ DA SILVA");
    servidor.matricula = QStringLiteral("123");
    servidor.banco = 1;
    servidor.agencia = 12;
    servidor.conta = QStringLiteral("123456");
    servidor.regime = 2;
    servidor.pisPasep = QStringLiteral("123.45678.90-1");
    return servidor;
}

const std::optional<QString> aceito;

} // namespace

class TestHrRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void salvarPessoa_data()
    {
        QTest::addColumn<bool>("pessoaNova");
        QTest::addColumn<bool>("encontrado");
        QTest::addColumn<bool>("impedir");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<std::optional<QString>>("recusa");

        QTest::newRow("existing, on, found, servant type") << false << true << false << comIr << aceito;
        QTest::newRow("existing, on, found, other servant type") << false << true << false << semIr << aceito;
        QTest::newRow("existing, on, found, non-servant type")
            << false << true << false << autonomo << std::optional(salvarEhServidor);
        QTest::newRow("existing, on, not found, servant type")
            << false << false << false << semIr << std::optional(salvarNaoEhServidor);
        QTest::newRow("existing, on, not found, non-servant type")
            << false << false << false << autonomo << aceito;
        QTest::newRow("existing, off, found, servant type")
            << false << true << true << comIr << std::optional(salvarNaoEhServidor);
        QTest::newRow("existing, off, not found, servant type")
            << false << false << true << comIr << std::optional(salvarNaoEhServidor);
        QTest::newRow("existing, off, found, non-servant type")
            << false << true << true << autonomo << aceito;
        QTest::newRow("type compared exactly: mixed case is no servant type")
            << false << false << false << QStringLiteral("Servidor (sem INSS e com IR)") << aceito;
        QTest::newRow("new, on, found, non-servant type") << true << true << false << autonomo << aceito;
        QTest::newRow("new, on, not found, servant type") << true << false << false << comIr << aceito;
        QTest::newRow("new, off, servant type") << true << false << true << comIr << aceito;
    }

    void salvarPessoa()
    {
        QFETCH(bool, pessoaNova);
        QFETCH(bool, encontrado);
        QFETCH(bool, impedir);
        QFETCH(QString, tipo);
        QTEST(recusaSalvarPessoa(pessoaNova, encontrado, impedir, tipo), "recusa");
    }

    void adicionarNaFolha_data()
    {
        QTest::addColumn<bool>("encontrado");
        QTest::addColumn<bool>("impedir");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<std::optional<QString>>("recusa");

        const QString nome = QStringLiteral("JOSE DA SILVA");
        QTest::newRow("on, found, servant type") << true << false << comIr << aceito;
        QTest::newRow("on, found, non-servant type")
            << true << false << autonomo
            << std::optional(folha(nome, QStringLiteral("É \"SERVIDOR\" ATIVO NO BANCO DA ZVT.")));
        QTest::newRow("on, not found, servant type")
            << false << false << semIr
            << std::optional(folha(nome, QStringLiteral("NÃO É \"SERVIDOR\" ATIVO NO BANCO DA ZVT.")));
        QTest::newRow("on, not found, non-servant type") << false << false << autonomo << aceito;
        // The switch that blocks the personnel save lets the same person into a sheet.
        QTest::newRow("off, not found, servant type") << false << true << comIr << aceito;
        QTest::newRow("off, found, non-servant type") << true << true << autonomo << aceito;
    }

    void adicionarNaFolha()
    {
        QFETCH(bool, encontrado);
        QFETCH(bool, impedir);
        QFETCH(QString, tipo);
        QTEST(recusaAdicionarNaFolha(encontrado, impedir, tipo, QStringLiteral("JOSE DA SILVA")), "recusa");
    }

    void importarLinha_data()
    {
        QTest::addColumn<bool>("encontrado");
        QTest::addColumn<bool>("impedir");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<std::optional<QString>>("recusa");

        QTest::newRow("on, found, servant type") << true << false << comIr << aceito;
        QTest::newRow("on, found, non-servant type")
            << true << false << autonomo << std::optional(importarEhServidor);
        QTest::newRow("on, not found, servant type")
            << false << false << semIr << std::optional(importarNaoEhServidor);
        QTest::newRow("on, not found, non-servant type") << false << false << autonomo << aceito;
        QTest::newRow("selected type trimmed and in capitals")
            << false << false << QStringLiteral("  servidor (sem inss e com ir) ")
            << std::optional(importarNaoEhServidor);
        QTest::newRow("off, not found, servant type") << false << true << comIr << aceito;
        QTest::newRow("off, found, non-servant type") << true << true << autonomo << aceito;
    }

    void importarLinha()
    {
        QFETCH(bool, encontrado);
        QFETCH(bool, impedir);
        QFETCH(QString, tipo);
        QTEST(recusaImportarLinha(encontrado, impedir, tipo), "recusa");
    }

    void consulta_data()
    {
        QTest::addColumn<ChamadorRh>("chamador");
        QTest::addColumn<bool>("impedir");
        QTest::addColumn<bool>("consulta");

        QTest::newRow("save of an existing person, switch on")
            << ChamadorRh::SalvarPessoaExistente << true << true;
        QTest::newRow("save of a new person, switch on") << ChamadorRh::SalvarPessoaNova << true << true;
        QTest::newRow("sheet, validation on") << ChamadorRh::AdicionarNaFolha << false << true;
        QTest::newRow("sheet, switch on") << ChamadorRh::AdicionarNaFolha << true << false;
        QTest::newRow("import, validation on") << ChamadorRh::ImportarLinha << false << true;
        QTest::newRow("import, switch on") << ChamadorRh::ImportarLinha << true << false;
    }

    void consulta()
    {
        QFETCH(ChamadorRh, chamador);
        QFETCH(bool, impedir);
        QTEST(consultaRh(chamador, impedir), "consulta");
    }

    void preenchimento_data()
    {
        QTest::addColumn<bool>("encontrado");
        QTest::addColumn<bool>("impedir");
        QTest::addColumn<QString>("conta");
        QTest::addColumn<int>("agencia");
        QTest::addColumn<int>("banco");
        QTest::addColumn<QString>("tipoAtual");
        QTest::addColumn<PreenchimentoPessoaRh>("esperado");

        const auto preenchido = [](const QString &tipo, const QString &banco, const QString &agencia,
                                   const QString &conta, const QString &dac) {
            return PreenchimentoPessoaRh{QStringLiteral("123"), 2,
                                         DadosPessoaRh{QStringLiteral("JOSÉ DA SILVA"), tipo, banco, agencia,
                                                       conta, dac, QStringLiteral("12345678901")}};
        };
        const QString nenhum;
        QTest::newRow("account split, branch and bank padded to 3, type set")
            << true << false << "123456" << 12 << 1 << nenhum
            << preenchido(comIr, QStringLiteral("001"), QStringLiteral("012"), QStringLiteral("12345"),
                          QStringLiteral("6"));
        QTest::newRow("non-servant type replaced")
            << true << false << "123456" << 12 << 1 << autonomo
            << preenchido(comIr, QStringLiteral("001"), QStringLiteral("012"), QStringLiteral("12345"),
                          QStringLiteral("6"));
        QTest::newRow("servant type chosen before the CPF kept")
            << true << false << "123456" << 12 << 1 << semIr
            << preenchido(semIr, QStringLiteral("001"), QStringLiteral("012"), QStringLiteral("12345"),
                          QStringLiteral("6"));
        QTest::newRow("punctuated account: digit after the dash")
            << true << false << "12.345-X" << 1234 << 237 << comIr
            << preenchido(comIr, QStringLiteral("237"), QStringLiteral("1234"), QStringLiteral("12345"),
                          QStringLiteral("X"));
        QTest::newRow("one-character account is only a check digit")
            << true << false << "7" << 12 << 1 << comIr
            << preenchido(comIr, QStringLiteral("001"), QStringLiteral("012"), QString(),
                          QStringLiteral("7"));
        QTest::newRow("no account") << true << false << "" << 12 << 1 << comIr
                                    << preenchido(comIr, QStringLiteral("001"), QStringLiteral("012"),
                                                  QString(), QString());
        QTest::newRow("switch on: matric empty, regime 0, rest as typed")
            << true << true << "123456" << 12 << 1 << comIr << PreenchimentoPessoaRh{};
        QTest::newRow("not found: matric empty, regime 0, rest as typed")
            << false << false << "123456" << 12 << 1 << semIr << PreenchimentoPessoaRh{};
    }

    void preenchimento()
    {
        QFETCH(bool, encontrado);
        QFETCH(bool, impedir);
        QFETCH(QString, conta);
        QFETCH(int, agencia);
        QFETCH(int, banco);
        QFETCH(QString, tipoAtual);
        QFETCH(PreenchimentoPessoaRh, esperado);
        std::optional<HrServidor> servidor;
        if (encontrado) {
            servidor = servidorRh();
            servidor->conta = conta;
            servidor->agencia = agencia;
            servidor->banco = banco;
        }
        const PreenchimentoPessoaRh obtido = preenchimentoPessoaRh(servidor, impedir, tipoAtual);
        QCOMPARE(obtido.matricula, esperado.matricula);
        QCOMPARE(obtido.codRegime, esperado.codRegime);
        QCOMPARE(obtido.dados.has_value(), esperado.dados.has_value());
        if (!esperado.dados)
            return;
        QCOMPARE(obtido.dados->nome, esperado.dados->nome);
        QCOMPARE(obtido.dados->tipoCadastro, esperado.dados->tipoCadastro);
        QCOMPARE(obtido.dados->banco, esperado.dados->banco);
        QCOMPARE(obtido.dados->agencia, esperado.dados->agencia);
        QCOMPARE(obtido.dados->conta, esperado.dados->conta);
        QCOMPARE(obtido.dados->dacConta, esperado.dados->dacConta);
        QCOMPARE(obtido.dados->numDocInss, esperado.dados->numDocInss);
    }

    void nome_data()
    {
        QTest::addColumn<bool>("encontrado");
        QTest::addColumn<bool>("impedir");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<std::optional<QString>>("nomeRh");

        QTest::newRow("same name without accents kept")
            << true << false << "JOSE DA SILVA" << std::optional<QString>();
        QTest::newRow("outer blanks ignored")
            << true << false << "  JOSE DA SILVA " << std::optional<QString>();
        QTest::newRow("other name replaced by the HR name, accents and all")
            << true << false << "JOSE SILVA" << std::optional(QStringLiteral("JOSÉ DA SILVA"));
        QTest::newRow("accented typed name differs from the folded HR name")
            << true << false << "JOSÉ DA SILVA" << std::optional(QStringLiteral("JOSÉ DA SILVA"));
        QTest::newRow("switch on") << true << true << "JOSE SILVA" << std::optional<QString>();
        QTest::newRow("not found") << false << false << "JOSE SILVA" << std::optional<QString>();
    }

    void nome()
    {
        QFETCH(bool, encontrado);
        QFETCH(bool, impedir);
        QFETCH(QString, digitado);
        const std::optional<HrServidor> servidor = encontrado ? std::optional(servidorRh()) : std::nullopt;
        QTEST(nomeDoRh(servidor, impedir, digitado), "nomeRh");
    }

    void regime_data()
    {
        QTest::addColumn<bool>("encontrado");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("regime");

        QTest::newRow("servant type takes the HR code") << true << comIr << 2;
        QTest::newRow("other servant type too") << true << semIr << 2;
        QTest::newRow("any other type is 0") << true << autonomo << 0;
        QTest::newRow("not found is 0") << false << comIr << 0;
    }

    void regime()
    {
        QFETCH(bool, encontrado);
        QFETCH(QString, tipo);
        const std::optional<HrServidor> servidor = encontrado ? std::optional(servidorRh()) : std::nullopt;
        QTEST(codigoRegimeServidor(tipo, servidor), "regime");
    }

    void messages()
    {
        QCOMPARE(
            mensagemNomeRh(QStringLiteral("JOSÉ DA SILVA")),
            QStringLiteral("Este CPF consta no banco de dados da ZVT com o seguinte nome: 'JOSÉ DA SILVA'. "
                           "Clique em OK para alterar o nome. Para utlizar outro nome altere o cadastro da "
                           "ZVT."));
        QCOMPARE(mensagemFalhaRhNaFolha(QStringLiteral("Connection refused")),
                 QStringLiteral(
                     "PROBLEMA NA CONEXÃO COM O BANCO DE DADOS DA ZVT!\r\rNÃO FOI POSSÍVEL VERIFICAR SE A "
                     "PESSOA ESTÁ CADASTRADA NO BANCO DE DADOS DA ZVT!\r\r(Connection refused)"));
    }
};

QTEST_GUILESS_MAIN(TestHrRules)
#include "tst_hrrules.moc"
