#pragma once

#include "imports/planilhaxls.h"

#include <QString>
#include <QStringList>

// What the spreadsheet imports (people, sheet items) share: the worksheet they read, their
// messages and the form of their error lines.
namespace kelm
{

// Both imports read this worksheet of the chosen workbook.
inline const QString PlanilhaImportacao = QStringLiteral("MERQ");

inline const QString TituloEscolherExcel = QStringLiteral("Abrir");
inline const QString FiltroArquivoExcel = QStringLiteral("Arquivo Excel (*.xls)");

inline const QString MensagemInformeArquivoExcel = QStringLiteral("INFORME O ARQUIVO EXCEL!");
inline const QString MensagemProcessoRealizado = QStringLiteral("PROCESSO REALIZADO COM SUCESSO!");
inline const QString NotaRegistroComErro = QStringLiteral("* Registro com erro NÃO será importado");

// "ERRO NO ARQUIVO EXCEL!  (" + erro + ")": the workbook could not be opened as asked.
QString mensagemErroArquivoExcel(const QString &erro);
// "ERRO NA GRAVAÇÃO DOS DADOS! (" + erro + ")": a run stopped half-way.
QString mensagemErroGravacao(const QString &erro);
// "Total:  " + total + " erro(s)".
QString textoTotalErros(int total);

// "[" + motivo + "]   CPF: " + cpf + "   NOME: " + nome, the cells as read.
QString linhaErroImportacao(const QString &motivo, const QString &cpf, const QString &nome);
// The same line without the name part.
QString linhaErroImportacao(const QString &motivo, const QString &cpf);

// The longest path the imports open. They always opened the workbook through a connection
// text cut at 200 characters; a longer path cut away its driver settings and left the file
// unopenable, and the imports keep that limit so a workbook opens on every workstation alike.
int tamanhoMaximoCaminhoPlanilha();

// Worksheet MERQ of the workbook at `caminho`, with these columns. Throws PlanilhaErro (a
// missing file, worksheet or column, or a path over the limit).
TabelaPlanilha lerPlanilhaImportacao(const QString &caminho, const QStringList &colunas);

} // namespace kelm
