#include "widgets/taborder.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>

namespace kelm
{

namespace
{

bool takesTab(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy();
}

void collectWidget(QWidget *widget, QList<QWidget *> &order);

// The items of a layout in reading order: grids and forms by row, then column.
QList<QLayoutItem *> itemsAsRead(QLayout *layout)
{
    QList<QLayoutItem *> items;
    if (auto *form = qobject_cast<QFormLayout *>(layout)) {
        for (int row = 0; row < form->rowCount(); ++row) {
            for (const auto role :
                 {QFormLayout::LabelRole, QFormLayout::FieldRole, QFormLayout::SpanningRole}) {
                if (QLayoutItem *item = form->itemAt(row, role))
                    items.append(item);
            }
        }
        return items;
    }
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        struct Cell {
            int row, column;
            QLayoutItem *item;
        };
        QList<Cell> cells;
        for (int i = 0; i < grid->count(); ++i) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            cells.append({row, column, grid->itemAt(i)});
        }
        std::stable_sort(cells.begin(), cells.end(), [](const Cell &a, const Cell &b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
        for (const Cell &cell : cells)
            items.append(cell.item);
        return items;
    }
    for (int i = 0; i < layout->count(); ++i)
        items.append(layout->itemAt(i));
    if (auto *box = qobject_cast<QBoxLayout *>(layout)) {
        if (box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop)
            std::reverse(items.begin(), items.end());
    }
    return items;
}

void collectLayout(QLayout *layout, QList<QWidget *> &order)
{
    for (QLayoutItem *item : itemsAsRead(layout)) {
        if (QWidget *widget = item->widget())
            collectWidget(widget, order);
        else if (QLayout *inner = item->layout())
            collectLayout(inner, order);
    }
}

void collectWidget(QWidget *widget, QList<QWidget *> &order)
{
    if (widget->isWindow())
        return;
    if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
        // The tab widget hands its focus to its tab bar: both go together, so that Tab does
        // not stop at the tabs a second time.
        order.append(tabs);
        if (takesTab(tabs->tabBar()))
            order.append(tabs->tabBar());
        for (int page = 0; page < tabs->count(); ++page)
            collectWidget(tabs->widget(page), order);
        return;
    }
    if (takesTab(widget))
        order.append(widget);
    if (auto *scroll = qobject_cast<QScrollArea *>(widget)) {
        if (scroll->widget())
            collectWidget(scroll->widget(), order);
    } else if (QLayout *layout = widget->layout()) {
        collectLayout(layout, order);
    }
}

} // namespace

void orderTabsAsLaidOut(QWidget *root)
{
    QList<QWidget *> order;
    if (QLayout *layout = root->layout())
        collectLayout(layout, order);
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

} // namespace kelm
