#include "imports/ui/gradeplanilha.h"

#include "common/interaction.h"
#include "imports/importacaoplanilha.h"

#include <QLineEdit>
#include <QStandardItemModel>

namespace kelm
{

bool escolherPlanilha(ImportacaoPlanilha &dados, Interaction &ui, QLineEdit &caminho,
                      QStandardItemModel &grade)
{
    caminho.clear();
    const QString escolhido =
        ui.chooseOpenFile(FileKind::PlanilhaImporta, TituloEscolherExcel, FiltroArquivoExcel);
    if (escolhido.isEmpty())
        return false;
    caminho.setText(escolhido);
    if (!dados.abrirPlanilha(escolhido))
        return false;
    // The grid shows the first rows only: a cell of the grid takes some hundred bytes, and a
    // worksheet may have a million rows. The run reads every row.
    constexpr int LinhasMostradas = 20000;
    for (const QStringList &linha : dados.linhas(LinhasMostradas)) {
        QList<QStandardItem *> celulas;
        celulas.reserve(linha.size());
        for (const QString &celula : linha)
            celulas.append(new QStandardItem(celula));
        grade.appendRow(celulas);
    }
    if (dados.totalLinhas() > LinhasMostradas)
        grade.appendRow(new QStandardItem(
            QStringLiteral(
                "... e mais %1 linha(s), não mostradas aqui; a validação e a importação leem todas.")
                .arg(dados.totalLinhas() - LinhasMostradas)));
    return true;
}

} // namespace kelm
