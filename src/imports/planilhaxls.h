#pragma once

#include "common/kelmerror.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

namespace kelm
{

// A workbook that cannot be read as asked; message() is the Portuguese text the imports show
// inside their "ERRO NO ARQUIVO EXCEL!" message.
class PlanilhaErro : public KelmError
{
public:
    using KelmError::KelmError;
};

// The titled columns of one worksheet: the rows below the title row, each cell as text, in the
// order the columns were asked for.
struct TabelaPlanilha {
    QStringList colunas;
    QList<QStringList> linhas;
};

// An Excel 97-2003 workbook (.xls), read-only, read the way the imports have always read their
// spreadsheets: the first row of a worksheet holds the column titles and every value comes as
// text. Reading goes through FreeXL; the file is never written.
class PlanilhaXls
{
public:
    // A longer cell is cut: the imports have always read values as text of this size.
    static constexpr int TamanhoMaximoTexto = 255;

    // Throws PlanilhaErro when the file is missing or is not a readable .xls workbook.
    explicit PlanilhaXls(const QString &caminho);
    ~PlanilhaXls();
    PlanilhaXls(const PlanilhaXls &) = delete;
    PlanilhaXls &operator=(const PlanilhaXls &) = delete;

    // Names of the worksheets, in workbook order.
    QStringList planilhas() const;

    // The rows of worksheet `planilha` (name compared without regard to letter case), with the
    // columns whose titles match `colunas` (also without regard to case, blanks around a title
    // ignored). A missing worksheet or column throws PlanilhaErro. Blank rows after the last
    // row holding a value are left out; blank rows between them stay.
    TabelaPlanilha ler(const QString &planilha, const QStringList &colunas) const;

    // A numeric cell as text. A whole number within the 15 digits a spreadsheet keeps comes as
    // its plain digits, so a CPF typed as a number (12345678909) reads "12345678909", never in
    // exponent form; any other number comes with up to 15 significant digits and a decimal
    // comma ("1500,5"), as Brazilian settings have always handed numbers to the imports and
    // as their number conversion reads them back.
    static QString textoDoNumero(double valor);

private:
    struct Fechar {
        void operator()(const void *handle) const;
    };
    std::unique_ptr<const void, Fechar> m_handle;
    QString m_caminho;
};

} // namespace kelm
