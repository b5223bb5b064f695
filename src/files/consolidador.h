#pragma once

#include "files/consolidadorlinhas.h"
#include "files/consolidadorregistros.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelm
{

class Interaction;
class TdmPrincipal;

namespace consolidador
{

inline const QString TituloSalvar = QStringLiteral("Selecione o local para gravação do arquivo...");
inline const QString FiltroSalvar = QStringLiteral("Texto Simples (*.txt *.TXT)");
inline const QString FolhaSemRegistros = QStringLiteral("A FOLHA DE PAGAMENTO NÃO TEM REGISTROS!");
inline const QString GeracaoCancelada = QStringLiteral("A GERAÇÃO DO ARQUIVO FOI CANCELADA!");
inline const QString ArquivosDemais = QStringLiteral(
    "A QUANTIDADE DE ARQUIVOS DEVE SER IGUAL OU MENOR QUE O TOTAL DE REGISTROS NA FOLHA DE PAGAMENTO.");
inline const QString GeradoComSucesso = QStringLiteral("ARQUIVO FOI GERADO COM SUCESSO!");
inline const QString ErroGravacao = QStringLiteral("ERRO NA GRAVAÇÃO DO ARQUIVO: ");

QString pagadorForaDaFolha(const QString &nome);
QString pensaoMaiorOuIgual(const QString &nome);

// "KELM-FOLHA_" and the sheet code: the name the save dialog proposes.
QString nomeProposto(int codFolha);
// The chosen name (an extension typed with it dropped), "_", k zero-filled to 3, ".TXT".
QString nomeArquivo(const QString &escolhido, int k);

// Detail records per file when `total` records go into `arquivos` files: the first
// files take total ÷ arquivos each, the last the rest. Empty when a file would get none.
QList<int> divisao(int total, int arquivos);

// The pension check: an error message for the first pensioner whose payer is not on the
// sheet or earns no more than the pensioner; nullopt when every pension is in order.
std::optional<QString> verificarPensoes(const LinhasDaFolha &linhas);

} // namespace consolidador

// Exports one sheet to the consolidator, whole or divided into files. Speaks to the person
// through the Interaction: the save dialog, the progress and every stop message.
class GeradorConsolidador
{
public:
    GeradorConsolidador(TdmPrincipal &dm, Interaction &ui);

    // The sheet list; a database failure is shown and gives an empty list.
    QList<consolidador::FolhaProjeto> folhas();
    // The number of items of the sheet (0 after a database failure, which is shown).
    int totalRegistros(int codFolha);

    // Every record of every file is built and checked before the first file is written,
    // so a stop while building leaves no file behind. Returns the files written, or
    // nullopt when the export stopped (its message already shown).
    std::optional<QStringList> gerar(const consolidador::FolhaProjeto &folha, int arquivos);

private:
    std::optional<QList<QByteArray>> montar(const consolidador::DadosFolha &dados,
                                            const consolidador::LinhasDaFolha &linhas,
                                            const QList<int> &tamanhos);

    TdmPrincipal &m_dm;
    Interaction &m_ui;
};

} // namespace kelm
