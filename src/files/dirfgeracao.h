#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace kelm
{

class FixedWidthFile;
class Interaction;
class TdmPrincipal;

namespace DirfTextos
{
inline const QString TituloJanela = QStringLiteral("Arquivo da DIRF");
inline const QString TituloSalvar = QStringLiteral("Selecione o local onde deseja salvar o arquivo:");
inline const QString FiltroSalvar = QStringLiteral("Texto Simples (*.txt)");
inline const QString Sucesso = QStringLiteral("ARQUIVO GERADO COM SUCESSO!");
inline const QString PrefixoErro = QStringLiteral("Ocorreu o seguinte erro: ");
// The characters a file name cannot hold, as the cancellation message lists them.
inline const QString CaracteresProibidos = QStringLiteral("\\/:*?\"<>|");
// Three lines joined by lone CRs, the first followed by an empty line.
QString cancelamento();
QString anoInvalido(const QString &texto);
// Added to the success message when the files hold nobody.
QString semFolhasFechadas(int ano);
QString semPagamentos(int ano);
} // namespace DirfTextos

// "DIRF_Declaracao_<setor>_<ano>.TXT", proposed by the save dialog, and the two names
// actually written into the folder the person chose.
QString dirfNomeProposto(const QString &setor, const QString &ano);
QString dirfNomeTributavel(const QString &setor, const QString &ano);
QString dirfNomeIsento(const QString &setor, const QString &ano);

// The sector name of the file names (first tbl_setor row). Raises DbError.
QString dirfSetor(const QSqlDatabase &db);

// The closed sheets whose definitive payment date falls in `ano`. Raises DbError.
int dirfFolhasFechadas(const QSqlDatabase &db, int ano);

// A typed reference year: four digits, blanks around allowed.
std::optional<int> dirfAno(const QString &texto);

struct DirfPessoas {
    int tributavel = 0;
    int isento = 0;
};

// Both files of `ano`, written into `tributavel` and `isento` (and finished); the people each
// holds. Raises DbError or RecordWidthError (what was written must then be discarded), or what
// the files' sinks raise.
DirfPessoas gravarArquivosDirf(const QSqlDatabase &db, int ano, FixedWidthFile &tributavel,
                               FixedWidthFile &isento, Interaction *progresso = nullptr);

struct DirfArquivos {
    QByteArray tributavel;
    QByteArray isento;
    int pessoasTributavel = 0;
    int pessoasIsento = 0;
};

// Both files of `ano`, built in memory. Raises DbError or RecordWidthError.
DirfArquivos montarArquivosDirf(const QSqlDatabase &db, int ano, Interaction *progresso = nullptr);

// "Gerar Arquivo": asks for the folder, writes both files and tells the person how it went.
class GeracaoDirf
{
public:
    enum class Resultado {
        Gerado,
        Cancelado,   // the person (or the sector name) stopped it; the window closes
        AnoInvalido, // nothing was read
        Erro,        // "Ocorreu o seguinte erro: ..." was shown; no file was written
    };

    GeracaoDirf(TdmPrincipal &dm, Interaction &ui);
    Resultado gerar(const QString &anoTexto);

private:
    TdmPrincipal &m_dm;
    Interaction &m_ui;
};

} // namespace kelm
