#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kelm
{

class Interaction;
class TdmPrincipal;

inline const QString TituloImportarPessoaFolhaPagamento = QStringLiteral("IMPORTAR PARA FOLHA DE PAGAMENTO");

// The columns of the sheet-items spreadsheet, in the order the window's grid shows them.
enum class ColunaItemFolha { Nome, Cpf, Valor };

// "NOME", "CPF", "VALOR".
QStringList titulosItensFolha();

// The data module of the import into one payroll sheet: the open spreadsheet and the runs that
// validate every row and, when confirmed, insert one item per row. Items are written as they
// are: the amount is the gross value and every discount, tax and the net value are zero.
class TdmImportarPessoaFolhaPagamento
{
public:
    TdmImportarPessoaFolhaPagamento(TdmPrincipal &dm, Interaction &ui, int codFolha);

    int codFolha() const { return m_codFolha; }
    // nome_folha of the target sheet, read now.
    QString nomeFolha() const;

    // Worksheet MERQ of the chosen workbook. A failure shows "ERRO NO ARQUIVO EXCEL!  (...)"
    // and leaves no spreadsheet open.
    bool abrirPlanilha(const QString &caminho);
    void fecharPlanilha() { m_linhas.reset(); }
    bool planilhaAberta() const { return m_linhas.has_value(); }
    // The spreadsheet's rows, cells in ColunaItemFolha order; empty while none is open.
    QList<QStringList> linhas() const { return m_linhas.value_or(QList<QStringList>()); }

    enum class Situacao {
        NaoIniciada, // no spreadsheet open
        Concluida,   // every row read; "PROCESSO REALIZADO COM SUCESSO!" shown
        Interrompida // a failure stopped it; its message shown and the spreadsheet closed
    };
    struct Resultado {
        Situacao situacao = Situacao::NaoIniciada;
        QStringList erros;
        int gravados = 0;
    };
    // Called after each row (numbered from 0) with the error lines it added and the running total.
    using AoTerminarLinha = std::function<void(int linha, const QStringList &novosErros, int total)>;

    // "Validar / Importar". With `confirmar` each row without errors becomes an item of the
    // sheet, a row at a time, so items written before a failure stay.
    Resultado executar(bool confirmar, const AoTerminarLinha &aoTerminarLinha = {});

private:
    QStringList validarLinha(const QStringList &linha);
    void gravarLinha(const QStringList &linha);

    TdmPrincipal &m_dm;
    Interaction &m_ui;
    int m_codFolha = 0;
    std::optional<QList<QStringList>> m_linhas;
};

} // namespace kelm
