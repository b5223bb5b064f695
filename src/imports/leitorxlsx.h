#pragma once

#include "imports/leitorplanilha.h"

#include <QHash>
#include <string_view>

namespace kelm
{

class ArquivoZip;

// An Office Open XML workbook (.xlsx). The worksheet's XML is read as libzip inflates it (by
// VarreduraXml), so a worksheet of a hundred thousand rows is never in memory as a whole; the
// shared strings are.
// Cells come as the text they show: shared and inline strings, numbers (with the number kept),
// booleans ("VERDADEIRO"/"FALSO") and date serial numbers in a date format as "dd/MM/yyyy".
class LeitorXlsx : public LeitorPlanilha
{
public:
    LeitorXlsx(const QString &caminho, std::unique_ptr<ArquivoZip> zip);
    ~LeitorXlsx() override;

    QStringList planilhas() const override;
    using LeitorPlanilha::ler;
    using LeitorPlanilha::lerColunas;
    void ler(int indice, const AoLerLinha &aoLer, const ColunasLidas &colunas) const override;
    void lerColunas(int indice, const AoLerColunas &aoLer, const ColunasLidas &colunas) const override;

private:
    enum class Formato : unsigned char { Numero, Data, Hora };

    void lerRelacoes(const QString &parte, QHash<QString, QString> &alvos, QString *textos,
                     QString *estilos) const;
    void lerLivro(const QString &parte);
    void lerTextos(const QString &parte);
    void lerEstilos(const QString &parte);
    void varrer(int indice, const ColunasLidas &lidas, const AoLerLinha *aoLer,
                const AoLerColunas *aoLerColunas) const;
    bool temTexto(std::string_view tipo, std::string_view valor) const;
    CelulaPlanilha celula(int coluna, std::string_view tipo, int estilo, std::string_view valor) const;

    QString m_caminho;
    std::unique_ptr<ArquivoZip> m_zip;
    QStringList m_nomes;
    QStringList m_partes;
    QStringList m_textos;
    QList<Formato> m_formatos; // by cell style index
    bool m_base1904 = false;
};

} // namespace kelm
