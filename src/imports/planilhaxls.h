#pragma once

#include "imports/leitorplanilha.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kelm
{

// An Excel 97-2003 workbook (.xls), read-only. FreeXL does the reading in a process of its own
// (kelm-xls, beside the program, or the one KELM_XLS_HELPER names), limited in memory and
// time, because it reads past its buffers on damaged files: a workbook that kills it reads
// as "arquivo danificado" and the program goes on. The whole workbook comes back at once
// (an .xls holds at most 65 536 rows) as the process's text, bounded in size; its cells are made
// a row at a time as they are read, so the workbook is never held twice.
class LeitorXls : public LeitorPlanilha
{
public:
    // Throws PlanilhaErro when the file is missing, not a readable .xls, damaged or protected.
    explicit LeitorXls(const QString &caminho);

    QStringList planilhas() const override;
    using LeitorPlanilha::ler;
    void ler(int indice, const AoLerLinha &aoLer, const ColunasLidas &colunas) const override;

    // The reason given when the reading process dies or runs out of time.
    static QString motivoDanificado();
    // Where the reading process is looked for.
    static QString programaLeitor();

private:
    QStringList m_nomes;
    QByteArray m_saida; // the reading process's text
};

} // namespace kelm
