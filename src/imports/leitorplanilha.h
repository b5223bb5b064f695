#pragma once

#include "common/kelmerror.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace kelm
{

// A workbook that cannot be read as asked; message() is the Portuguese text the imports show
// inside their "ERRO NO ARQUIVO EXCEL!" message.
class PlanilhaErro : public KelmError
{
public:
    using KelmError::KelmError;
};

// One cell as the file holds it: the text a person sees, and the number when the file stored
// one (a CPF typed as a number lost its leading zeros; the number says how many digits it had).
struct CelulaPlanilha {
    int coluna = 0; // from 0
    QString texto;
    std::optional<double> numero;
};

// The cells of one row that hold something, by column, left to right.
using LinhaPlanilha = QList<CelulaPlanilha>;

// The columns (from 0) a reading makes cells of; a reader passes the others over as they stream
// by, without making their texts, so a row of thousands of columns nobody asked for costs
// nothing. By default every column.
class ColunasLidas
{
public:
    ColunasLidas() = default;
    explicit ColunasLidas(QList<int> colunas);

    bool contem(int coluna) const;
    // Whether any column from `primeira` up to `ultima` (both included) is read.
    bool algumaEntre(qint64 primeira, qint64 ultima) const;

private:
    bool m_todas = true;
    QList<int> m_colunas; // sorted, without repeats
};

// Called for each row that holds something, with its index from 0 (row 1 of the worksheet is 0);
// false stops the reading.
using AoLerLinha = std::function<bool(int linha, const LinhaPlanilha &celulas)>;
// The same with only the columns (from 0) of the cells that hold something.
using AoLerColunas = std::function<bool(int linha, const QList<int> &colunas)>;

// A workbook of any of the formats the imports take, read-only. Rows are handed over one at a
// time, so a long worksheet is never held in memory as a whole.
class LeitorPlanilha
{
public:
    virtual ~LeitorPlanilha() = default;
    LeitorPlanilha(const LeitorPlanilha &) = delete;
    LeitorPlanilha &operator=(const LeitorPlanilha &) = delete;

    // Names of the worksheets, in workbook order.
    virtual QStringList planilhas() const = 0;
    // Every row of worksheet `indice`, from the first, with the cells of `colunas` only (a row
    // left without cells is not handed over). Throws PlanilhaErro when it cannot be read.
    virtual void ler(int indice, const AoLerLinha &aoLer, const ColunasLidas &colunas) const = 0;
    void ler(int indice, const AoLerLinha &aoLer) const { ler(indice, aoLer, ColunasLidas()); }
    // The same rows with only where their cells are: a pass that counts rows without making
    // their texts. It fails as ler() does.
    virtual void lerColunas(int indice, const AoLerColunas &aoLer, const ColunasLidas &colunas) const;
    void lerColunas(int indice, const AoLerColunas &aoLer) const
    {
        lerColunas(indice, aoLer, ColunasLidas());
    }

protected:
    LeitorPlanilha() = default;
};

// The reader for the file at `caminho`, chosen by what the file holds (an .xlsx renamed .xls
// is still read) and, for plain text, by its name (.csv, .txt). Throws PlanilhaErro with the
// reason a person understands: missing, empty, password-protected, not a spreadsheet.
std::unique_ptr<LeitorPlanilha> abrirLeitorPlanilha(const QString &caminho);

// What the file dialogs offer.
QString filtroPlanilhas();

// A number as text. A whole number within the 15 digits a spreadsheet keeps comes as its plain
// digits, so a CPF typed as a number (12345678909) reads "12345678909", never in exponent form;
// any other number comes with up to 15 significant digits and a decimal comma ("1500,5"), as
// Brazilian settings hand numbers over and as the imports' number conversion reads them back.
QString textoDoNumero(double valor);

// A date serial number of a spreadsheet (days since 1899-12-30, or since 1904-01-01 for
// workbooks made that way) as "dd/MM/yyyy", with " HH:mm:ss" when it has a time of day.
QString textoDaDataSerial(double serial, bool base1904 = false);

// Messages shared by the readers.
QString mensagemNaoEPlanilha(const QString &caminho);
QString mensagemProtegidaPorSenha(const QString &caminho);

} // namespace kelm
