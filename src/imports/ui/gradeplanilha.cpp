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
    for (const QStringList &linha : dados.linhas()) {
        QList<QStandardItem *> celulas;
        celulas.reserve(linha.size());
        for (const QString &celula : linha)
            celulas.append(new QStandardItem(celula));
        grade.appendRow(celulas);
    }
    return true;
}

} // namespace kelm
