#include "cli/authentication.h"
#include "cli/cliinteraction.h"
#include "cli/command.h"
#include "db/database.h"
#include "db/dberror.h"
#include "hr/tdmrh.h"
#include "imports/importacadastropessoal.h"
#include "imports/importacaoplanilha.h"
#include "imports/importaitensfolha.h"
#include "session/installsettings.h"
#include "session/tdmprincipal.h"

#include <QTextStream>

namespace kelm::cli
{

namespace
{

const QString TipoOption = QStringLiteral("tipo");
const QString FolhaOption = QStringLiteral("folha");
const QString ConfirmOption = QStringLiteral("confirm");

const QString Usage =
    QStringLiteral("Uso: kelm-cli import pessoas ARQUIVO --tipo TIPO [--confirm] --user ID\n"
                   "     kelm-cli import itens ARQUIVO --folha N [--confirm] --user ID");

// The window's question about the chosen type is answered by the --tipo given; every message
// goes to stderr, so stdout holds only the error list.
class ImportInteraction : public CliInteraction
{
public:
    bool confirm(const QString &text) override
    {
        information(text + QStringLiteral(" Sim"));
        return true;
    }
};

// The error lines as the window lists them, then its counter; the exit code of the run.
int relatar(const ImportacaoPlanilha::Resultado &resultado)
{
    QTextStream out(stdout);
    for (const QString &linha : resultado.errosListados())
        out << linha << '\n';
    out << textoTotalErros(resultado.totalErros) << Qt::endl;
    switch (resultado.situacao) {
    case ImportacaoPlanilha::Situacao::Concluida:
        return resultado.totalErros == 0 ? Ok : Refused;
    case ImportacaoPlanilha::Situacao::NaoIniciada:
    case ImportacaoPlanilha::Situacao::Interrompida:
    case ImportacaoPlanilha::Situacao::Cancelada:
        break;
    }
    return BadInput;
}

int importarPessoas(TdmPrincipal &dm, const QString &dataFolder, const QString &arquivo, const QString &tipo,
                    bool confirmar)
{
    ImportInteraction ui;
    TdmRH rh(InstallSettings::read(dataFolder).rh, dm.database());
    TdmImportarCadastroPessoal importacao(dm, rh, ui);
    // The type as the window's list offers it.
    QString escolhido;
    const QStringList tipos = importacao.tiposCadastro();
    for (const QString &oferecido : tipos) {
        if (oferecido.compare(tipo.trimmed(), Qt::CaseInsensitive) == 0)
            escolhido = oferecido;
    }
    if (escolhido.isEmpty()) {
        printErr(QStringLiteral("Tipo de cadastro \"%1\" não encontrado. Tipos: %2.")
                     .arg(tipo, tipos.join(QStringLiteral("; "))));
        return BadInput;
    }
    if (!importacao.selecionarTipo(escolhido))
        return BadInput;
    if (!importacao.abrirPlanilha(arquivo))
        return BadInput;
    return relatar(importacao.executar(confirmar));
}

int importarItens(TdmPrincipal &dm, const QString &arquivo, const QString &folha, bool confirmar)
{
    bool ok = false;
    const int codigo = folha.trimmed().toInt(&ok);
    ImportInteraction ui;
    TdmImportarPessoaFolhaPagamento importacao(dm, ui, ok ? codigo : 0);
    if (!ok || codigo < 1 || importacao.nomeFolha().isEmpty()) {
        printErr(QStringLiteral("A folha de pagamento \"%1\" não existe.").arg(folha));
        return BadInput;
    }
    if (!importacao.abrirPlanilha(arquivo))
        return BadInput;
    return relatar(importacao.executar(confirmar));
}

} // namespace

int runImport(const Context &context)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("pessoas|itens"), QStringLiteral("O que importar."));
    parser.addPositionalArgument(QStringLiteral("ARQUIVO"),
                                 QStringLiteral("A planilha (.xlsx, .xls, .ods ou .csv)."));
    parser.addOption({TipoOption, QStringLiteral("Tipo de cadastro das pessoas (importação de pessoas)."),
                      QStringLiteral("TIPO")});
    parser.addOption({FolhaOption, QStringLiteral("Código da folha de pagamento (importação de itens)."),
                      QStringLiteral("N")});
    parser.addOption({ConfirmOption, QStringLiteral("Grava as linhas sem erro; sem esta opção só valida.")});
    addAuthenticationOptions(parser);
    int exitCode = Ok;
    if (!parseCommand(parser, context,
                      QStringLiteral("Valida e importa uma planilha como as janelas de importação.\n"
                                     "Saída: as linhas de erro e o total. Código de saída: 0 sem erros, "
                                     "1 com linhas com erro, 2 quando a importação não pôde ser feita.\n") +
                          Usage,
                      exitCode))
        return exitCode;

    const QStringList argumentos = parser.positionalArguments();
    const QString alvo = argumentos.value(0);
    const bool pessoas = alvo == QLatin1String("pessoas");
    if (argumentos.size() != 2 || (!pessoas && alvo != QLatin1String("itens")) ||
        (pessoas && !parser.isSet(TipoOption)) || (!pessoas && !parser.isSet(FolhaOption))) {
        printErr(Usage);
        return BadInput;
    }
    const bool confirmar = parser.isSet(ConfirmOption);
    try {
        TdmPrincipal dm(Database::open(databaseLocation(context)));
        // A refused log-in is a run that could not be made, like a missing file.
        if (!authenticate(dm, parser, exitCode))
            return BadInput;
        return pessoas ? importarPessoas(dm, context.dataFolder, argumentos.at(1), parser.value(TipoOption),
                                         confirmar)
                       : importarItens(dm, argumentos.at(1), parser.value(FolhaOption), confirmar);
    } catch (const DbError &error) {
        printErr(error.message());
    }
    return BadInput;
}

} // namespace kelm::cli
