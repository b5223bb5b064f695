#include "backup/restore.h"
#include "cli/command.h"
#include "db/database.h"
#include "session/datafolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <utility>

namespace kelm::cli
{

void printOut(const QString &text)
{
    QTextStream(stdout) << text << Qt::endl;
}

void printErr(const QString &text)
{
    QTextStream(stderr) << text << Qt::endl;
}

namespace
{

QString helpInPortuguese(QString text)
{
    // Qt writes the headings of its help in English whatever the language; the rest is ours.
    static const std::pair<QString, QString> headings[] = {
        {QStringLiteral("Usage: "), QStringLiteral("Uso: ")},
        {QStringLiteral("\nOptions:\n"), QStringLiteral("\nOpções:\n")},
        {QStringLiteral("\nArguments:\n"), QStringLiteral("\nArgumentos:\n")},
    };
    for (const auto &[english, portuguese] : headings) {
        if (english.startsWith(u'U') ? text.startsWith(english) : text.contains(english))
            text.replace(text.indexOf(english), english.size(), portuguese);
    }
    return text;
}

} // namespace

bool parseCommand(QCommandLineParser &parser, const Context &context, const QString &description,
                  int &exitCode)
{
    parser.setApplicationDescription(description);
    parser.addOption({QStringLiteral("data-dir"), QStringLiteral("Pasta de dados (contém database/kelm.db)."),
                      QStringLiteral("DIR")});
    parser.addOption(
        {QStringLiteral("database"),
         QStringLiteral("Banco de dados num servidor PostgreSQL: postgresql://usuario@servidor:porta/nome."),
         QStringLiteral("URL")});
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Mostra esta ajuda."));
    parser.addOption(help);
    if (!parser.parse(context.arguments)) {
        printErr(parser.errorText());
        exitCode = BadInput;
        return false;
    }
    if (parser.isSet(help)) {
        printOut(helpInPortuguese(parser.helpText()));
        exitCode = Ok;
        return false;
    }
    return true;
}

DatabaseLocation databaseLocation(const Context &context)
{
    return kelm::resolveDatabaseLocation(context.dataFolder, context.arguments);
}

namespace
{

const char *usage = R"(Uso: kelm-cli [--data-dir DIR] [--database URL] COMANDO [opções]

Comandos:
  init                      cria um banco de dados novo (nunca substitui um existente)
  upgrade                   atualiza a estrutura de um banco de dados existente
  check-database            lê o banco de dados por inteiro e diz se está íntegro (0) ou danificado (1)
  migrate ARQUIVO.mdb [--senha-banco S] [--relatorio ARQ]
                            cria o banco a partir do banco do sistema anterior (Access)
  check cpf|cnpj|pis VALOR  verifica um identificador (0 válido, 1 inválido, 2 malformado)
  dv BANCO AGENCIA CONTA    mostra o dígito verificador esperado da conta
  user reset-password ID    recuperação: a próxima entrada do usuário exige senha nova
  report NOME --pdf ARQUIVO grava um relatório em PDF (exige --user; "report --help" lista os relatórios)
  dirf --year ANO --out PASTA            gera os arquivos da DIRF do ano (exige --user)
  gfip --month MES --year ANO --out ARQUIVO [--report PDF]
                                         gera o arquivo da GFIP da competência (exige --user)
  consolidador --sheet N [--project P] [--split K] --out NOME
                                         gera o arquivo do consolidador da folha (exige --user)
  import pessoas ARQUIVO --tipo TIPO [--confirm]
  import itens ARQUIVO --folha N [--confirm]
                                         valida (e com --confirm grava) uma planilha (exige --user)
  folha calcular N [--confirm]           mostra (e com --confirm grava) o cálculo das retenções da folha
  folha fechar N --pagamento DD/MM/AAAA --liquidacao DD/MM/AAAA [--recalcular]
                                         fecha a folha com as datas definitivas (exige --user)
  isencao-ir [TIPO --isento sim|nao]     mostra (ou altera) a isenção de IR dos tipos de cadastro
                                         (administradores; exige --user)
  copy-database --to ARQUIVO             copia o banco inteiro para um banco vazio e confere a cópia
                                         (administradores; exige --user)
  restore ARQUIVO.zip [--yes]            restaura uma cópia de segurança; o banco atual é guardado ao lado
                                         (administradores; exige --user)
  backup [--segunda-pasta PASTA]         grava e confere a cópia de segurança do dia, e uma cópia dela em
                                         outra pasta (exige --user)

  esocial configurar [--cnpj N --natureza-juridica NNN-N --classificacao-tributaria NN --lotacao CODIGO
                     --ambiente 1|2]     mostra (ou grava) as configurações e os mapeamentos do eSocial
  esocial gerar --competencia AAAA-MM --out DIR [--certificado ARQ.p12 | --sem-assinatura]
                                         gera, valida e assina os eventos S-1010, S-1200 e S-1210 (exige --user)
  esocial pessoa CPF [--nascimento DD/MM/AAAA] [--sexo M|F] [--raca-cor N] [--pais NNN]
                                         grava os dados pessoais que os eventos exigem (exige --user)

A pasta de dados é --data-dir, ou KELM_DATA_DIR, ou ~/KELM.
O banco de dados é --database postgresql://usuario@servidor:porta/nome, ou KELM_DATABASE, ou o
da seção [banco] do kelm.ini da pasta de dados, ou o arquivo database/kelm.db dela.
Use "kelm-cli COMANDO --help" para as opções de cada comando.)";

} // namespace

CommandMap fileCommands()
{
    return {
        {QStringLiteral("init"), runInit},
        {QStringLiteral("upgrade"), runUpgrade},
        {QStringLiteral("check-database"), runCheckDatabase},
        {QStringLiteral("migrate"), runMigrate},
        {QStringLiteral("check"), runCheck},
        {QStringLiteral("dv"), runDv},
        {QStringLiteral("user"), runUser},
        {QStringLiteral("dirf"), runDirf},
        {QStringLiteral("gfip"), [](const Context &context) { return runGfip(context, {}); }},
        {QStringLiteral("consolidador"), runConsolidador},
        {QStringLiteral("import"), runImport},
        {QStringLiteral("folha"), runFolha},
        {QStringLiteral("isencao-ir"), runIsencaoIr},
        {QStringLiteral("copy-database"), runCopyDatabase},
        {QStringLiteral("restore"), runRestore},
        {QStringLiteral("backup"), runBackup},
        {QStringLiteral("esocial"), runEsocial},
    };
}

int dispatch(const CommandMap &commands)
{
    QCoreApplication::setApplicationName(QStringLiteral("kelm-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KELM_VERSION));

    QStringList arguments = QCoreApplication::arguments();
    const QString program = arguments.takeFirst();

    // Global options come before the command name.
    QStringList globals;
    while (!arguments.isEmpty() && arguments.first().startsWith(u'-')) {
        const QString option = arguments.takeFirst();
        if (option == QStringLiteral("--help") || option == QStringLiteral("-h")) {
            printOut(QString::fromUtf8(usage));
            return Ok;
        }
        if (option == QStringLiteral("--version")) {
            printOut(QStringLiteral("kelm-cli %1").arg(QCoreApplication::applicationVersion()));
            return Ok;
        }
        globals.append(option);
        if ((option == QStringLiteral("--data-dir") || option == QStringLiteral("--database")) &&
            !arguments.isEmpty())
            globals.append(arguments.takeFirst());
    }
    if (arguments.isEmpty()) {
        printErr(QString::fromUtf8(usage));
        return BadInput;
    }
    const QString command = arguments.takeFirst();
    const auto found = commands.find(command);
    if (found == commands.end()) {
        printErr(QStringLiteral("Comando desconhecido: %1\n\n%2").arg(command, QString::fromUtf8(usage)));
        return BadInput;
    }
    Context context;
    context.arguments = QStringList{program + u' ' + command} + globals + arguments;
    context.dataFolder = kelm::resolveDataFolder(globals + arguments);
    // A restore ended by a kill leaves its work folder behind; the next start removes it.
    kelm::removeStaleRestoreFolders(
        QFileInfo(kelm::Database::pathInDataFolder(context.dataFolder)).absolutePath());
    return found->second(context);
}

} // namespace kelm::cli
