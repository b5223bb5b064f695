#include "imports/ui/gradeplanilha.h"

#include <QStandardItemModel>

namespace kelm
{

void mostrarLinhasPlanilha(QStandardItemModel &modelo, const QList<QStringList> &linhas)
{
    for (const QStringList &linha : linhas) {
        QList<QStandardItem *> celulas;
        celulas.reserve(linha.size());
        for (const QString &celula : linha)
            celulas.append(new QStandardItem(celula));
        modelo.appendRow(celulas);
    }
}

} // namespace kelm
