#pragma once

#include "imports/leitorplanilha.h"

namespace kelm
{

class ArquivoZip;

// An OpenDocument spreadsheet (.ods). content.xml is read as libzip inflates it; repeated rows
// and columns are expanded only where they hold something, so the million blank rows a
// spreadsheet program writes at the end cost nothing. Cells follow the .xlsx rules: numbers
// with the number kept, dates as "dd/MM/yyyy", booleans as "VERDADEIRO"/"FALSO", text as shown.
class LeitorOds : public LeitorPlanilha
{
public:
    LeitorOds(const QString &caminho, std::unique_ptr<ArquivoZip> zip);
    ~LeitorOds() override;

    QStringList planilhas() const override;
    using LeitorPlanilha::ler;
    void ler(int indice, const AoLerLinha &aoLer, const ColunasLidas &colunas) const override;

private:
    QString m_caminho;
    std::unique_ptr<ArquivoZip> m_zip;
    QStringList m_nomes;
};

} // namespace kelm
