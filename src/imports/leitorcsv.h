#pragma once

#include "imports/leitorplanilha.h"

namespace kelm
{

// A .csv (or .txt) file as one worksheet named after the file. UTF-8 with or without BOM, or
// Windows-1252 when the bytes are not UTF-8; fields separated by ";" (what a Brazilian
// spreadsheet program writes) or ",", whichever the title row uses; quoted fields may hold
// separators, doubled quotes and line breaks. Every cell is text: the file says nothing of
// numbers.
class LeitorCsv : public LeitorPlanilha
{
public:
    explicit LeitorCsv(const QString &caminho);

    QStringList planilhas() const override;
    using LeitorPlanilha::ler;
    void ler(int indice, const AoLerLinha &aoLer, const ColunasLidas &colunas) const override;

    // The longest field kept; the imports cut their cells far shorter.
    static constexpr int TamanhoMaximoCampo = 4096;
    // Cells past this column are not read (the widest worksheet a spreadsheet program has).
    static constexpr int MaximoColunas = 16384;

private:
    QString m_caminho;
    bool m_utf8 = true;
    QChar m_separador = u';';
};

} // namespace kelm
