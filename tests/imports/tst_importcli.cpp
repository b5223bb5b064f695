#include "../registers/tst_cadpessoal_dados.h"
#include "clirun.h"
#include "common/registertypes.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "imports/importacaoplanilha.h"
#include "session/login.h"
#include "session/tdmprincipal.h"
#include "xlsfixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace kelm;
using namespace Qt::StringLiterals;

namespace
{

const QString Senha = u"segredo1"_s;
const QString cpfMaria = test::cpfValido(u"529982247"_s);
const QString cpfJoao = test::cpfValido(u"111444777"_s);

} // namespace

// kelm-cli import: the window's rules and messages, the error list on stdout, and an exit
// code a scheduled job can act on.
class TstImportCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void itens();
    void naoPodeSerFeita_data();
    void naoPodeSerFeita();
    void cemMilLinhas();

private:
    test::CliRun importar(const QStringList &argumentos)
    {
        return test::runKelmCli(
            m_pasta->path(),
            QStringList{u"import"_s} + argumentos + QStringList{u"--user"_s, u"ADMINISTRADOR"_s}, Senha);
    }
    int itensNaFolha() const
    {
        return SqlQuery(m_dm->connection(), u"SELECT COUNT(*) FROM tbl_itemfolha WHERE cod_folha = :f"_s)
            .bind(u"f"_s, m_folha)
            .scalar()
            .toInt();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<test::TempDataFolder> m_pasta;
    std::unique_ptr<TdmPrincipal> m_dm;
    int m_folha = 0;
};

void TstImportCli::init()
{
    m_pasta = std::make_unique<test::TempDataFolder>();
    m_dm = m_pasta->createDatabase();
    storePassword(*m_dm, u"ADMINISTRADOR"_s, Senha);
    test::inserirPessoaDireto(*m_dm, cpfMaria, u"MARIA"_s, TipoCadastro::BolsistaAmplaCap);
    execSql(m_dm->connection(), u"INSERT INTO tbl_folha (nome_folha) VALUES ('BOLSAS MARCO')"_s);
    m_folha = SqlQuery(m_dm->connection(), u"SELECT MAX(cod_folha) FROM tbl_folha"_s).scalar().toInt();
}

void TstImportCli::cleanup()
{
    m_dm.reset();
    m_pasta.reset();
}

void TstImportCli::itens()
{
    const QString caminho = m_dir.filePath(u"itens.xlsx"_s);
    QVERIFY(test::escreverXlsx(
        caminho, {{u"Plan1"_s, {{u"NOME"_s, u"CPF"_s, u"VALOR"_s}, {u"Maria"_s, cpfMaria, 1500.5}}}}));
    const QString folha = QString::number(m_folha);

    // Without --confirm nothing is written.
    test::CliRun run = importar({u"itens"_s, caminho, u"--folha"_s, folha});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.out, u"Total:  0 erro(s)\n"_s);
    QVERIFY2(run.err.contains(u"Verificação concluída: nada foi gravado; 0 erro(s)."_s), qPrintable(run.err));
    QCOMPARE(itensNaFolha(), 0);

    run = importar({u"itens"_s, caminho, u"--folha"_s, folha, u"--confirm"_s});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(itensNaFolha(), 1);
    QCOMPARE(
        SqlQuery(m_dm->connection(), u"SELECT salbruto_itemfolha FROM tbl_itemfolha"_s).scalar().toLongLong(),
        15005000);

    // The same rows again: each is now on the sheet.
    run = importar({u"itens"_s, caminho, u"--folha"_s, folha, u"--confirm"_s});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, linhaErroImportacao(u"CPF EXISTE NA FOLHA DE PAGAMENTO"_s, cpfMaria, u"Maria"_s) +
                          u"\nTotal:  1 erro(s)\n"_s);
    QCOMPARE(itensNaFolha(), 1);
}

void TstImportCli::naoPodeSerFeita_data()
{
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<QString>("mensagem");

    const QString ausente = m_dir.filePath(u"ausente.xlsx"_s);
    QTest::newRow("no such file")
        << QStringList{u"pessoas"_s, ausente, u"--tipo"_s, TipoCadastro::BolsistaAmplaCap}
        << u"ERRO NO ARQUIVO EXCEL!  (O arquivo \"%1\" não foi encontrado ou não pode "
           u"ser lido.)"_s.arg(ausente);
    const QString protegida = QDir(test::pastaFixtures()).filePath(u"protegida.xlsx"_s);
    QTest::newRow("password-protected .xlsx")
        << QStringList{u"pessoas"_s, protegida, u"--tipo"_s, TipoCadastro::BolsistaAmplaCap}
        << u"ERRO NO ARQUIVO EXCEL!  (O arquivo \"%1\" está protegido por senha; abra-o no programa de "
           u"planilhas, retire a senha e salve-o de novo.)"_s.arg(protegida);
    QTest::newRow("unknown type") << QStringList{u"pessoas"_s, ausente, u"--tipo"_s, u"ASTRONAUTA"_s}
                                  << u"Tipo de cadastro \"ASTRONAUTA\" não encontrado."_s;
    QTest::newRow("type not released")
        << QStringList{u"pessoas"_s, ausente, u"--tipo"_s, TipoCadastro::Pensionista}
        << u"O Tipo \"PENSIONISTA\" não está liberado para importação!"_s;
    QTest::newRow("no such sheet") << QStringList{u"itens"_s, ausente, u"--folha"_s, u"999"_s}
                                   << u"A folha de pagamento \"999\" não existe."_s;
    QTest::newRow("no type") << QStringList{u"pessoas"_s, ausente} << u"Uso: kelm-cli import pessoas"_s;
}

void TstImportCli::naoPodeSerFeita()
{
    QFETCH(QStringList, argumentos);
    QFETCH(QString, mensagem);
    const test::CliRun run = importar(argumentos);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(mensagem), qPrintable(run.err));
}

// A long list from a form: read row by row, every row checked.
void TstImportCli::cemMilLinhas()
{
    const QString caminho = m_dir.filePath(u"cem_mil.xlsx"_s);
    test::FolhaXls folha{u"MERQ"_s, {{u"NOME"_s, u"CPF"_s, u"VALOR"_s}}};
    constexpr int Linhas = 100000;
    folha.linhas.reserve(Linhas + 1);
    for (int i = 0; i < Linhas; ++i)
        folha.linhas.append({u"Pessoa %1"_s.arg(i), i == Linhas - 1 ? cpfJoao : cpfMaria, 10});
    QVERIFY(test::escreverXlsx(caminho, {folha}));

    const test::CliRun run = importar({u"itens"_s, caminho, u"--folha"_s, QString::number(m_folha)});
    QCOMPARE(run.exitCode, 1);
    // Only the last row names somebody not registered.
    QCOMPARE(run.out, linhaErroImportacao(u"CPF INEXISTENTE NO CADASTRO PESSOAL"_s, cpfJoao) +
                          u"\nTotal:  1 erro(s)\n"_s);
    QCOMPARE(itensNaFolha(), 0);
}

QTEST_GUILESS_MAIN(TstImportCli)
#include "tst_importcli.moc"
