#pragma once

#include "imports/tabelaplanilha.h"
#include "session/sessionaudit.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <limits>
#include <memory>

// What the spreadsheet imports (people, sheet items) share: the worksheet they read, their
// messages and the form of their error lines.
namespace kelm
{

class Interaction;

inline const QString TituloEscolherExcel = QStringLiteral("Abrir");
// The formats the imports read (see leitorplanilha.h).
inline const QString FiltroArquivoExcel = QStringLiteral("Planilhas (*.xlsx *.xls *.ods *.csv)");

inline const QString MensagemInformeArquivoExcel = QStringLiteral("INFORME O ARQUIVO EXCEL!");
inline const QString MensagemProcessoRealizado = QStringLiteral("PROCESSO REALIZADO COM SUCESSO!");
inline const QString NotaRegistroComErro = QStringLiteral("* Registro com erro NÃO será importado");

// The end of a run that read every row, saying what it did: "Verificação concluída: nada foi
// gravado; 2 erro(s)." for a check, "PROCESSO REALIZADO COM SUCESSO! 5 incluída(s), 1
// atualizada(s), 0 com erro." for a confirmed run ("PROCESSO REALIZADO COM ERROS! ..." when
// rows were left out).
QString mensagemProcessoConcluido(bool confirmado, int incluidas, int atualizadas, int comErro, int erros);

// "PROCESSO CANCELADO! " + gravados + " registro(s) gravado(s).": a run the person stopped.
QString mensagemProcessoCancelado(int gravados);

// "ERRO NO ARQUIVO EXCEL!  (" + erro + ")": the workbook could not be opened as asked.
QString mensagemErroArquivoExcel(const QString &erro);
// "ERRO NA GRAVAÇÃO DOS DADOS! (" + erro + ")": a run stopped half-way.
QString mensagemErroGravacao(const QString &erro);
// "Total:  " + total + " erro(s)".
QString textoTotalErros(int total);
// The line that closes a list of error lines cut at its limit: how many more there were.
QString textoErrosNaoListados(int quantos);

// "[" + motivo + "]   CPF: " + cpf + "   NOME: " + nome, the cells as read.
QString linhaErroImportacao(const QString &motivo, const QString &cpf, const QString &nome);
// The same line without the name part.
QString linhaErroImportacao(const QString &motivo, const QString &cpf);

// The longest path the imports open. They always opened the workbook through a connection
// text cut at 200 characters; a longer path cut away its driver settings and left the file
// unopenable, and the imports keep that limit so a workbook opens on every workstation alike.
int tamanhoMaximoCaminhoPlanilha();

// The worksheet of the workbook at `caminho` that the imports read (see PlanilhaImportacao),
// opened with these columns. Throws PlanilhaErro (a missing file, worksheet or column, or a
// path over the limit).
std::unique_ptr<PlanilhaImportacao> abrirPlanilhaImportacao(const QString &caminho,
                                                            const QList<ColunaPlanilha> &colunas);
// The same, with every row read at once.
TabelaPlanilha lerPlanilhaImportacao(const QString &caminho, const QList<ColunaPlanilha> &colunas);
TabelaPlanilha lerPlanilhaImportacao(const QString &caminho, const QStringList &titulos);

// What both import data modules share: the open spreadsheet and the run over its rows, which
// validates every row and, when confirmed, writes each row without errors.
class ImportacaoPlanilha
{
public:
    enum class Situacao {
        NaoIniciada,  // a message or the confirmation stopped it before the first row
        Concluida,    // every row read; mensagemProcessoConcluido shown
        Interrompida, // a failure stopped it; its message shown and the spreadsheet closed
        Cancelada     // the person stopped it; the rows written stay, their number shown
    };
    // A file of a million bad rows would otherwise keep a kilobyte of text for each: the first
    // error lines are kept and the rest only counted.
    static constexpr int MaximoLinhasErro = 5000;
    struct Resultado {
        Situacao situacao = Situacao::NaoIniciada;
        QStringList erros;  // at most MaximoLinhasErro lines
        int totalErros = 0; // every error found, listed or not
        int gravadas = 0;    // rows written: included and updated
        int atualizadas = 0; // of those, rows that updated a record already there
        int comErro = 0;     // rows with at least one error, not written
        // The lines to show: those kept, then how many more there were.
        QStringList errosListados() const;
    };
    // Called after each row (numbered from 0, rows that are no rows at all included) with the
    // error lines it added to the list (none once the list is full) and the running total of
    // errors.
    using AoTerminarLinha = std::function<void(int linha, const QStringList &novosErros, int total)>;

    virtual ~ImportacaoPlanilha();
    ImportacaoPlanilha(const ImportacaoPlanilha &) = delete;
    ImportacaoPlanilha &operator=(const ImportacaoPlanilha &) = delete;

    // The import's worksheet of the chosen workbook, read through once so that a file that
    // cannot be read fails here. A failure shows "ERRO NO ARQUIVO EXCEL!  (...)" and leaves no
    // spreadsheet open.
    bool abrirPlanilha(const QString &caminho);
    void fecharPlanilha();
    bool planilhaAberta() const { return m_planilha != nullptr; }
    // Rows below the titles when the spreadsheet was opened.
    int totalLinhas() const { return m_totalLinhas; }
    // The spreadsheet's first `maximo` rows, cells in the order of the titles, read now; empty
    // while none is open. A run reads the file again row by row and never holds it whole.
    QList<QStringList> linhas(int maximo = std::numeric_limits<int>::max()) const;

    // Asked while a run is going (from its row callback, or an event it lets through): the
    // run stops before its next row.
    void cancelar() { m_cancelar = true; }

protected:
    ImportacaoPlanilha(Interaction &ui, QList<ColunaPlanilha> colunas, SessionAudit auditoria);

    // Every row of the open spreadsheet; with `confirmar` each row without errors is written,
    // a row at a time, so rows written before a failure stay. A failure shows "ERRO NA
    // GRAVAÇÃO DOS DADOS! (...)" and closes the spreadsheet.
    // A confirmed run is recorded in the history before its first row is written (naming the
    // file; a run whose event cannot be stored writes nothing) and again when it ends, with
    // the number of rows written.
    Resultado percorrer(bool confirmar, const AoTerminarLinha &aoTerminarLinha);

    // What the history says the run imports: "Cadastro de Pessoal", "Itens da Folha: 12".
    virtual QString destinoNoHistorico() const = 0;

    // A row that is no row at all: no error line, no count.
    virtual bool ignorarLinha(const QStringList &) const { return false; }
    virtual QStringList validarLinha(const QStringList &linha) = 0;
    // Whether writing the row will update a record already there rather than include one.
    virtual bool atualizaRegistro(const QStringList &) const { return false; }
    virtual void gravarLinha(const QStringList &linha) = 0;

    Interaction &m_ui;

private:
    QList<ColunaPlanilha> m_colunas;
    SessionAudit m_auditoria;
    QString m_arquivoNoHistorico; // the open workbook, as the history names it
    std::unique_ptr<PlanilhaImportacao> m_planilha;
    int m_totalLinhas = 0;
    bool m_cancelar = false;
};

} // namespace kelm
