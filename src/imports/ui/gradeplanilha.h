#pragma once

#include <QList>
#include <QStringList>

class QStandardItemModel;

namespace kelm
{

// Shows the spreadsheet's rows in an import window's grid, one cell per column, as read.
void mostrarLinhasPlanilha(QStandardItemModel &modelo, const QList<QStringList> &linhas);

} // namespace kelm
