#pragma once

#include "imports/leitorplanilha.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace kelm
{

// A column an import reads: its title and, for an identifier (CPF, PIS, agency), how many
// digits it has, so that one a spreadsheet stored as a number gets its leading zeros back.
struct ColunaPlanilha {
    QString titulo;
    int digitos = 0; // 0: not an identifier of fixed length
};

// The titled columns of one worksheet: the rows below the title row, each cell as text, in the
// order the columns were asked for.
struct TabelaPlanilha {
    QStringList colunas;
    QList<QStringList> linhas;
};

// The worksheet an import reads: `MERQ` when the workbook has one (letter case, accents and
// blanks aside), otherwise its only worksheet. The first row holds the titles, found ignoring
// case, accents and the blanks around them; every cell comes as text of up to 255 characters.
class PlanilhaImportacao
{
public:
    // A longer cell is cut: the imports have always read values as text of this size.
    static constexpr int TamanhoMaximoTexto = 255;
    // The most rows a worksheet of the spreadsheet programs holds. A file with more rows is no
    // worksheet anybody saved (a few kilobytes can repeat a row millions of times): it is
    // refused when opened instead of being read for minutes.
    static constexpr int MaximoLinhas = 1048576;

    // Throws PlanilhaErro: the file unreadable, no such worksheet (the message names those
    // there are), a column missing.
    PlanilhaImportacao(const QString &caminho, QList<ColunaPlanilha> colunas);
    ~PlanilhaImportacao();
    PlanilhaImportacao(const PlanilhaImportacao &) = delete;
    PlanilhaImportacao &operator=(const PlanilhaImportacao &) = delete;

    // The rows below the titles, from the first, cells in the order of the columns. Blank rows
    // after the last row holding a value are left out; blank rows between them stay.
    // `aoLer` returns false to stop.
    void percorrer(const std::function<bool(const QStringList &linha)> &aoLer) const;
    // How many rows percorrer() hands over, found without making their texts.
    int contarLinhas() const;

    // Title text as the imports compare it: no accents, capitals, blanks around left out.
    static QString chaveTitulo(const QString &titulo);
    // A cell's text for the column: an identifier stored as a whole number comes as its digits,
    // with the leading zeros a number cannot keep.
    static QString textoDaCelula(const CelulaPlanilha &celula, int digitos);

private:
    QString m_caminho;
    QList<ColunaPlanilha> m_colunas;
    std::unique_ptr<LeitorPlanilha> m_leitor;
    int m_planilha = -1;
    QString m_nomePlanilha;
    QList<int> m_posicoes; // the sheet column of each column asked for
};

// The named worksheet rule applied to `nomes`: the index chosen; throws PlanilhaErro otherwise.
int escolherPlanilha(const QStringList &nomes, const QString &desejada, const QString &caminho);

} // namespace kelm
