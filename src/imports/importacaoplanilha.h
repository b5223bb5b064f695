#pragma once

#include "imports/planilhaxls.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What the spreadsheet imports (people, sheet items) share: the worksheet they read, their
// messages and the form of their error lines.
namespace kelm
{

class Interaction;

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

// What both import data modules share: the open spreadsheet and the run over its rows, which
// validates every row and, when confirmed, writes each row without errors.
class ImportacaoPlanilha
{
public:
    enum class Situacao {
        NaoIniciada, // a message or the confirmation stopped it before the first row
        Concluida,   // every row read; "PROCESSO REALIZADO COM SUCESSO!" shown
        Interrompida // a failure stopped it; its message shown and the spreadsheet closed
    };
    struct Resultado {
        Situacao situacao = Situacao::NaoIniciada;
        QStringList erros;
        int gravadas = 0;
    };
    // Called after each row (numbered from 0) with the error lines it added and the running total.
    using AoTerminarLinha = std::function<void(int linha, const QStringList &novosErros, int total)>;

    virtual ~ImportacaoPlanilha() = default;
    ImportacaoPlanilha(const ImportacaoPlanilha &) = delete;
    ImportacaoPlanilha &operator=(const ImportacaoPlanilha &) = delete;

    // Worksheet MERQ of the chosen workbook. A failure shows "ERRO NO ARQUIVO EXCEL!  (...)"
    // and leaves no spreadsheet open.
    bool abrirPlanilha(const QString &caminho);
    void fecharPlanilha() { m_linhas.reset(); }
    bool planilhaAberta() const { return m_linhas.has_value(); }
    // The spreadsheet's rows, cells in the order of the titles; empty while none is open.
    QList<QStringList> linhas() const { return m_linhas.value_or(QList<QStringList>()); }

protected:
    ImportacaoPlanilha(Interaction &ui, QStringList titulos);

    // Every row of the open spreadsheet; with `confirmar` each row without errors is written,
    // a row at a time, so rows written before a failure stay. A failure shows "ERRO NA
    // GRAVAÇÃO DOS DADOS! (...)" and closes the spreadsheet.
    Resultado percorrer(bool confirmar, const AoTerminarLinha &aoTerminarLinha);

    // A row that is no row at all: no error line, no count.
    virtual bool ignorarLinha(const QStringList &) const { return false; }
    virtual QStringList validarLinha(const QStringList &linha) = 0;
    virtual void gravarLinha(const QStringList &linha) = 0;

    Interaction &m_ui;

private:
    QStringList m_titulos;
    std::optional<QList<QStringList>> m_linhas;
};

} // namespace kelm
