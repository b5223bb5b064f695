#pragma once

#include "db/sqlquery.h"
#include "imports/importacaoplanilha.h"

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
// The same columns as read: a CPF stored as a number gets back its leading zeros.
QList<ColunaPlanilha> colunasItensFolha();

// The data module of the import into one payroll sheet: the open spreadsheet and the runs that
// validate every row and, when confirmed, insert one item per row. Items are written as they
// are: the amount is the gross value and every discount, tax and the net value are zero.
class TdmImportarPessoaFolhaPagamento : public ImportacaoPlanilha
{
public:
    TdmImportarPessoaFolhaPagamento(TdmPrincipal &dm, Interaction &ui, int codFolha);

    int codFolha() const { return m_codFolha; }
    // nome_folha of the target sheet, read now.
    QString nomeFolha() const;

    // "Validar / Importar". With `confirmar` each row without errors becomes an item of the
    // sheet, a row at a time, so items written before a failure stay.
    Resultado executar(bool confirmar, const AoTerminarLinha &aoTerminarLinha = {});

private:
    // A row without a CPF is no row at all.
    bool ignorarLinha(const QStringList &linha) const override;
    QStringList validarLinha(const QStringList &linha) override;
    void gravarLinha(const QStringList &linha) override;
    QString destinoNoHistorico() const override;

    TdmPrincipal &m_dm;
    int m_codFolha = 0;
    // Whether a CPF is registered and already on the sheet: prepared once per run, since on a
    // server each statement prepared per row costs round trips a long list cannot afford.
    std::optional<SqlQuery> m_situacaoCpf;
};

} // namespace kelm
