#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

class QAbstractItemModel;
class QHeaderView;
class QLineEdit;
class QTableView;
class QTableWidget;

namespace kelm
{

class ListProxyModel;

// How the cells of a column compare when a person sorts by it.
enum class SortAs {
    Text,   // accents and case ignored: "álvaro" beside "ALVARO", before "BRUNO"
    Number, // a whole number (codes)
    Money,  // "1.234,56" as an amount: 9,00 before 10,00
    Date,   // "dd/MM/yyyy", a time after it included
    Digits, // only the digits count (CPF, CNPJ, bank codes)
};

// The column a list compares as, and the one that takes the width left over.
struct ListColumns {
    QList<SortAs> sortAs; // per column; a column not named is Text
    int fill = -1;        // the name (or main text) column
    bool sortable = true; // false for grids edited in place
};

// What every list of the desktop does the same way, installed on its view:
// - columns sized to their content, the fill column taking the rest of the width; the widths a
//   person drags are kept in their own settings under the list's key and come back next time;
// - a click on a column header sorts by that column (again: the other way round), comparing
//   as the column says; clearSort() goes back to the order the window gave (its order menus);
// - an optional "Filtrar…" box that shows only the rows containing what is typed, accents and
//   case ignored; Esc clears it;
// - currentDataRowChanged whenever the current row changes, by click, key, sort, filter or
//   filling, so that buttons follow it from the moment the list opens.
// Windows keep talking of the rows of their own data ("data rows": the order in which they filled
// a QTableWidget, or the rows of their model); the view may show them in another order.
class ListSetup : public QObject
{
    Q_OBJECT

public:
    // A QTableWidget the window fills itself; call rowsFilled() after every filling.
    static ListSetup *install(QTableWidget *table, const QString &key, const ListColumns &columns);
    // A view of the window's model: a sorting and filtering proxy is put between them.
    static ListSetup *install(QTableView *view, QAbstractItemModel *source, const QString &key,
                              const ListColumns &columns);

    ~ListSetup() override;

    int dataRow(int viewRow) const;
    // -1 when the row is not shown (filtered out) or does not exist.
    int viewRow(int dataRow) const;
    int currentDataRow() const;
    // Makes the data row current and shows it; -1 leaves no row current.
    void selectDataRow(int dataRow);

    // After the window filled its QTableWidget anew: the order chosen by header and the filter
    // apply again, and the columns fit the new content (unless the person sized them). A model
    // that is reset needs no call; one filled row by row calls it at the end.
    void rowsFilled();
    // The window's own order again, without a header indicator.
    void clearSort();

    // The filter box for this list (one per list), created on first call; it goes above the
    // list, and comes just before it when Tab moves the focus.
    QLineEdit *filterBox(QWidget *parent);
    void setFilterText(const QString &text);
    // Everything shown again (the box emptied too).
    void clearFilter();

    // The settings group of a list's widths; for tests.
    static QString settingsKey(const QString &key);

Q_SIGNALS:
    void currentDataRowChanged(int dataRow);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ListSetup(QTableView *view, QTableWidget *table, ListProxyModel *proxy, const QString &key,
              const ListColumns &columns);

    QHeaderView *header() const;
    SortAs sortAs(int column) const;
    void sortBy(int column, Qt::SortOrder order);
    void sortTable(int column, Qt::SortOrder order);
    void filterTable();
    int firstShownDataRow() const;
    void afterRowsChanged();
    void fitColumns();
    void stretchFillColumn();
    void applyWidths(const QList<int> &widths);
    void sectionResizedByPerson();
    void saveWidths();
    void emitCurrent();

    QTableView *m_view;
    // Compared by address only: their events keep coming while the view is being destroyed,
    // when it can no longer be asked for them.
    const QObject *m_headerViewport = nullptr;
    const QObject *m_viewViewport = nullptr;
    QTableWidget *m_table;   // when the window fills a QTableWidget
    ListProxyModel *m_proxy; // otherwise
    QString m_key;
    ListColumns m_columns;
    QLineEdit *m_filterBox = nullptr;
    QString m_filter;                      // folded
    std::vector<QStringList> m_foldedRows; // a QTableWidget's cells folded, by data row
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QList<int> m_widths;      // the person's, once they sized a column
    int m_fillContent = 0;    // the fill column's content width at the last fit
    bool m_adjusting = false; // the widths being set here, not by the person
    bool m_headerPressed = false;
    bool m_widthsChanged = false;
    int m_lastEmitted = -2;
};

// Accents and case folded away, for comparing and filtering what a person reads.
QString foldForList(const QString &text);

} // namespace kelm
