#include "common/registertypes.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "imports/importacaoplanilha.h"
#include "session/login.h"
#include "session/tdmprincipal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

using namespace kelm;
using namespace Qt::StringLiterals;

namespace
{

const QString Senha = u"segredo1"_s;

// The memory the program may take for any spreadsheet, in kilobytes as getrusage gives it.
constexpr long TetoMemoriaKb = 300L * 1024;

struct Execucao {
    int codigo = -1;
    QString saida;
    QString erros;
    long picoKb = 0; // the largest resident size of kelm-cli and of the .xls reader it ran
    qint64 ms = 0;
};

QString lerArquivo(const QString &caminho)
{
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(arquivo.readAll()) : QString();
}

// kelm-cli run as its own process and waited for with wait4, whose figures are that process's
// (and its own waited-for children's) alone.
Execucao rodarKelmCli(const QString &pasta, const QStringList &argumentos, const QString &saidas)
{
    QList<QByteArray> partes{QByteArrayLiteral(KELM_CLI_PATH), "--data-dir", QFile::encodeName(pasta)};
    for (const QString &a : argumentos)
        partes.append(a.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &p : partes)
        argv.push_back(p.data());
    argv.push_back(nullptr);

    const QByteArray out = QFile::encodeName(saidas + u"/out"_s);
    const QByteArray err = QFile::encodeName(saidas + u"/err"_s);
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&acoes, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&acoes, 2, err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t atributos;
    posix_spawnattr_init(&atributos);
    posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETSID); // no terminal to ask a password on

    qputenv("KELM_PASSWORD", Senha.toUtf8());
    Execucao execucao;
    QElapsedTimer relogio;
    relogio.start();
    pid_t pid = 0;
    const int iniciado = posix_spawn(&pid, argv.front(), &acoes, &atributos, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    posix_spawnattr_destroy(&atributos);
    qunsetenv("KELM_PASSWORD");
    if (iniciado != 0)
        return execucao;
    int estado = 0;
    rusage uso{};
    if (wait4(pid, &estado, 0, &uso) != pid)
        return execucao;
    execucao.ms = relogio.elapsed();
    execucao.codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    execucao.picoKb = uso.ru_maxrss;
    execucao.saida = lerArquivo(saidas + u"/out"_s);
    execucao.erros = lerArquivo(saidas + u"/err"_s);
    return execucao;
}

} // namespace

// Spreadsheets made to exhaust the program: each is refused with a Portuguese message, or read
// with its errors counted, and kelm-cli stays within the memory the program may take.
class TstImportLimites : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void arquivoHostil_data();
    void arquivoHostil();
    void folhaFechada();

private:
    QString gerar(const QString &tipo, const QString &nome)
    {
        const QString caminho = m_dir.filePath(nome);
        QProcess python;
        python.start(u"/usr/bin/python3"_s,
                     {QDir(QStringLiteral(KELM_IMPORTS_FIXTURES)).filePath(u"hostis.py"_s), tipo, caminho});
        if (!python.waitForFinished(120000) || python.exitCode() != 0) {
            qWarning().noquote() << python.readAllStandardError();
            return {};
        }
        return caminho;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<test::TempDataFolder> m_pasta;
    std::unique_ptr<TdmPrincipal> m_dm;
    int m_folha = 0;
};

void TstImportLimites::init()
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer keeps freed memory in a quarantine (256 MB by default) that would count as
    // the program's own: the commands run here without it, so that their peak is the program's.
    static const bool semQuarentena = qputenv(
        "ASAN_OPTIONS",
        qgetenv("ASAN_OPTIONS") +
            ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0:allocator_release_to_os_interval_ms=0");
    Q_UNUSED(semQuarentena);
#endif
    m_pasta = std::make_unique<test::TempDataFolder>();
    m_dm = m_pasta->createDatabase();
    storePassword(*m_dm, u"ADMINISTRADOR"_s, Senha);
    execSql(m_dm->connection(), u"INSERT INTO tbl_folha (nome_folha) VALUES ('BOLSAS MARCO')"_s);
    m_folha = SqlQuery(m_dm->connection(), u"SELECT MAX(cod_folha) FROM tbl_folha"_s).scalar().toInt();
}

void TstImportLimites::cleanup()
{
    m_dm.reset();
    m_pasta.reset();
}

void TstImportLimites::arquivoHostil_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QString>("mensagem"); // in stderr; %1 the file
    QTest::addColumn<int>("erros");        // rows with errors of a file that is read

    const QString linhasDemais = u"A planilha \"%2\" tem mais de 1.048.576 linhas, o máximo de uma planilha; "
                                 u"divida-a em arquivos menores."_s;
    QTest::newRow("ods rows repeated 65 536 times")
        << u"ods"_s << u"repetida.ods"_s << 2 << QString(linhasDemais).replace(u"%2"_s, u"MERQ"_s) << 0;
    QTest::newRow("csv past the last row")
        << u"csv"_s << u"longa.csv"_s << 2 << QString(linhasDemais).replace(u"%2"_s, u"longa"_s) << 0;
    QTest::newRow("xlsx shared strings") << u"textos"_s << u"textos.xlsx"_s << 2
                                         << u"O arquivo \"%1\" tem textos demais para ser importado"_s << 0;
    QTest::newRow("xlsx nested elements")
        << u"aninhada"_s << u"aninhada.xlsx"_s << 2 << u"O arquivo \"%1\" não é uma planilha"_s << 0;
    QTest::newRow("xlsx unpacking past 512 MB")
        << u"bomba"_s << u"bomba.xlsx"_s << 2
        << u"O arquivo \"%1\" é grande demais para ser lido: descompactado, passa de 512 MB."_s << 0;
    // Every row is checked and has an error; the list keeps the first ones and counts the rest.
    QTest::newRow("csv of 200 000 bad rows")
        << u"csv-erros"_s << u"erros.csv"_s << 1
        << u"Verificação concluída: nada foi gravado; 200000 erro(s)."_s << 200000;
    // Only the titled columns are read; the others pass by unmade. Maria is not registered, so
    // each row has that one error, which shows her name and CPF were read from their columns.
    QTest::newRow("csv row of 16 384 cells of 4 096 characters")
        << u"csv-larga"_s << u"larga.csv"_s << 1 << u"Verificação concluída: nada foi gravado; 1 erro(s)."_s
        << 1;
    QTest::newRow("xlsx of 10 000 unknown columns")
        << u"xlsx-larga"_s << u"larga.xlsx"_s << 1 << u"Verificação concluída: nada foi gravado; 3 erro(s)."_s
        << 3;
}

void TstImportLimites::arquivoHostil()
{
    QFETCH(QString, tipo);
    QFETCH(QString, nome);
    QFETCH(int, codigo);
    QFETCH(QString, mensagem);
    QFETCH(int, erros);

    const QString caminho = gerar(tipo, nome);
    QVERIFY(!caminho.isEmpty());
    const Execucao run = rodarKelmCli(m_pasta->path(),
                                      {u"import"_s, u"itens"_s, caminho, u"--folha"_s,
                                       QString::number(m_folha), u"--user"_s, u"ADMINISTRADOR"_s},
                                      m_dir.path());
    qInfo("%s: %lld bytes, peak %ld KB, %lld ms", qPrintable(tipo), QFileInfo(caminho).size(), run.picoKb,
          run.ms);
    QVERIFY2(run.codigo == codigo, qPrintable(run.erros.left(2000)));
    QVERIFY2(run.erros.contains(QString(mensagem).replace(u"%1"_s, caminho)),
             qPrintable(run.erros.left(2000)));
    QVERIFY2(run.picoKb > 0 && run.picoKb < TetoMemoriaKb, qPrintable(QString::number(run.picoKb)));
    const QStringList saida = run.saida.split(u'\n', Qt::SkipEmptyParts);
    if (erros > ImportacaoPlanilha::MaximoLinhasErro) {
        QCOMPARE(saida.size(), ImportacaoPlanilha::MaximoLinhasErro + 2);
        QCOMPARE(saida.at(saida.size() - 2),
                 textoErrosNaoListados(erros - ImportacaoPlanilha::MaximoLinhasErro));
        QCOMPARE(saida.constLast(), textoTotalErros(erros));
    } else if (erros > 0) {
        QCOMPARE(saida.size(), erros + 1);
        QVERIFY2(saida.constFirst().contains(u"CPF INEXISTENTE NO CADASTRO PESSOAL"_s) &&
                     saida.constFirst().contains(u"52998224725"_s),
                 qPrintable(saida.constFirst().left(2000)));
        QCOMPARE(saida.constLast(), textoTotalErros(erros));
    }
    QFile::remove(caminho);
}

// A sheet closed (paid) years ago takes no item from the command line either.
void TstImportLimites::folhaFechada()
{
    execSql(m_dm->connection(), u"UPDATE tbl_folha SET fechada_folha = 1"_s);
    const QString caminho = m_dir.filePath(u"itens.csv"_s);
    QFile arquivo(caminho);
    QVERIFY(arquivo.open(QIODevice::WriteOnly));
    arquivo.write("NOME;CPF;VALOR\nMaria;52998224725;10\n");
    arquivo.close();
    const Execucao run =
        rodarKelmCli(m_pasta->path(),
                     {u"import"_s, u"itens"_s, caminho, u"--folha"_s, QString::number(m_folha),
                      u"--confirm"_s, u"--user"_s, u"ADMINISTRADOR"_s},
                     m_dir.path());
    QCOMPARE(run.codigo, 2);
    QVERIFY2(run.erros.contains(u"A folha %1 está fechada e seus itens não podem ser alterados. "
                                u"Só um administrador pode reabri-la."_s.arg(m_folha)),
             qPrintable(run.erros));
    QCOMPARE(SqlQuery(m_dm->connection(), u"SELECT COUNT(*) FROM tbl_itemfolha"_s).scalar().toInt(), 0);
}

QTEST_GUILESS_MAIN(TstImportLimites)
#include "tst_importlimites.moc"
