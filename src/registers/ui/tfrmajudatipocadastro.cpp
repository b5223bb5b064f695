#include "registers/ui/tfrmajudatipocadastro.h"

#include "common/registertypes.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kelm
{

TfrmAjudaTipoCadastro::TfrmAjudaTipoCadastro(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    using namespace AjudaTipoCadastro;
    setWindowTitle(Legenda);

    auto *titulo = new QLabel(Titulo, this);
    QFont tituloFont = titulo->font();
    tituloFont.setBold(true);
    titulo->setFont(tituloFont);
    titulo->setAlignment(Qt::AlignCenter);

    const QList<LinhaAjudaTipoCadastro> linhas = linhasAjudaTipoCadastro();
    // The header is the grid's first row, in bold, as the grid has no header of its own.
    auto *grade = new QTableWidget(int(linhas.size()) + 1, 3, this);
    grade->setAccessibleName(Titulo);
    grade->horizontalHeader()->hide();
    grade->verticalHeader()->hide();
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionMode(QAbstractItemView::NoSelection);
    grade->setTabKeyNavigation(false);

    const auto setRow = [grade](int row, const QStringList &cells, bool bold) {
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            if (column > 0)
                item->setTextAlignment(Qt::AlignCenter);
            if (bold) {
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
            }
            grade->setItem(row, column, item);
        }
    };
    setRow(0, {CabecalhoTipo, CabecalhoInss, CabecalhoIr}, true);
    for (int i = 0; i < linhas.size(); ++i) {
        const LinhaAjudaTipoCadastro &linha = linhas.at(i);
        setRow(i + 1, {linha.tipo, textoSimNao(linha.inss), textoSimNao(linha.ir)}, false);
    }
    int largura = 0;
    for (int column = 0; column < int(LargurasColunas.size()); ++column) {
        grade->setColumnWidth(column, LargurasColunas.at(column));
        largura += LargurasColunas.at(column);
    }
    grade->setMinimumWidth(largura + 2 * grade->frameWidth() +
                           grade->style()->pixelMetric(QStyle::PM_ScrollBarExtent));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addWidget(grade);
    resize(grade->minimumWidth() + 24, 560);
}

} // namespace kelm
