#pragma once

class QLineEdit;
class QStandardItemModel;

namespace kelm
{

class ImportacaoPlanilha;
class Interaction;

// The "Excel" button of an import window: the workbook chosen, its path shown and its rows
// in the grid, one cell per column as read. False when no workbook was opened (nothing
// chosen, or its error already shown). The caller has closed any earlier one.
bool escolherPlanilha(ImportacaoPlanilha &dados, Interaction &ui, QLineEdit &caminho,
                      QStandardItemModel &grade);

} // namespace kelm
