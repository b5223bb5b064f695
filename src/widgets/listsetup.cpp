#include "widgets/listsetup.h"

#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"
#include "widgets/fieldsupport.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSettings>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QTableWidget>
#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

namespace kelm
{

namespace
{

// Where a window's own row number is kept on the first cell of each row of a QTableWidget,
// so that it survives the rows being moved by a sort.
constexpr int DataRowRole = Qt::UserRole + 0x4C53;

const QString WidthsKey = QStringLiteral("larguras");
const QString ColumnsKey = QStringLiteral("colunas");

// A cell as it compares: empty cells first, then values, then text the column cannot read
// as its kind (which still compares as text).
struct SortKey {
    int rank = 0;
    qint64 number = 0;
    QString text;
};

QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits.append(c);
    }
    return digits;
}

SortKey sortKey(SortAs as, const QString &cell)
{
    const QString text = cell.trimmed();
    if (text.isEmpty())
        return {};
    switch (as) {
    case SortAs::Number: {
        bool ok = false;
        const qint64 number = text.toLongLong(&ok);
        if (ok)
            return {1, number, {}};
        break;
    }
    case SortAs::Money:
        if (const std::optional<Money> amount = Money::parse(text))
            return {1, amount->raw(), {}};
        break;
    case SortAs::Date:
        if (const std::optional<QDate> date = dates::parseDisplayDate(text.left(10)))
            return {1, date->toJulianDay(), text.mid(10).trimmed()};
        break;
    case SortAs::Digits:
        if (const QString digits = digitsOf(text); !digits.isEmpty())
            return {1, 0, digits.rightJustified(20, u'0')};
        break;
    case SortAs::Text:
        break;
    }
    return {2, 0, foldForList(text)};
}

int compareKeys(const SortKey &a, const SortKey &b)
{
    if (a.rank != b.rank)
        return a.rank < b.rank ? -1 : 1;
    if (a.number != b.number)
        return a.number < b.number ? -1 : 1;
    return a.text.compare(b.text);
}

// What a filter compares: the folded text, and its digits when it is a number as one types a
// CPF ("123.456"), so that "123456" also finds "123.456.789-09".
struct Filter {
    QString folded;
    QString digits;

    explicit Filter(const QString &folded)
        : folded(folded)
    {
        const bool numeric = !folded.isEmpty() && std::all_of(folded.cbegin(), folded.cend(), [](QChar c) {
            return c.isDigit() || c == u'.' || c == u'-' || c == u'/' || c == u' ';
        });
        if (numeric)
            digits = digitsOf(folded);
    }

    bool matches(SortAs as, const QString &cell) const { return matchesFolded(as, foldForList(cell)); }

    // Folding leaves digits as they are.
    bool matchesFolded(SortAs as, const QString &foldedCell) const
    {
        if (foldedCell.contains(folded))
            return true;
        return as == SortAs::Digits && !digits.isEmpty() && digitsOf(foldedCell).contains(digits);
    }
};

} // namespace

QString foldForList(const QString &text)
{
    return RetiraAcentos(text).toCaseFolded();
}

// The proxy of a list over a window's model.
class ListProxyModel : public QSortFilterProxyModel
{
public:
    ListProxyModel(const ListColumns &columns, QObject *parent)
        : QSortFilterProxyModel(parent)
        , m_columns(columns)
    {
    }

    void setFolded(const QString &folded)
    {
        m_filter = folded;
        invalidateFilter();
    }

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        const int c = compareKeys(key(left), key(right));
        // Equal cells keep the window's order, whichever way the sort goes.
        if (c == 0)
            return sortOrder() == Qt::AscendingOrder ? left.row() < right.row() : left.row() > right.row();
        return c < 0;
    }

    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override
    {
        if (m_filter.isEmpty())
            return true;
        const Filter filter(m_filter);
        const QAbstractItemModel *source = sourceModel();
        for (int column = 0; column < source->columnCount(sourceParent); ++column) {
            if (filter.matches(sortAs(column),
                               source->index(sourceRow, column, sourceParent).data().toString()))
                return true;
        }
        return false;
    }

private:
    SortAs sortAs(int column) const
    {
        return column >= 0 && column < m_columns.sortAs.size() ? m_columns.sortAs.at(column) : SortAs::Text;
    }

    // A sort compares each cell many times: its key is worked out once and kept while the cell
    // shows the same text (a key depends on nothing else, so rows moving meanwhile do no harm).
    SortKey key(const QModelIndex &index) const
    {
        if (index.column() != m_keysColumn) {
            m_keys.clear();
            m_keysColumn = index.column();
        }
        const auto row = std::size_t(index.row());
        if (row >= m_keys.size())
            m_keys.resize(std::max(row + 1, std::size_t(sourceModel()->rowCount())));
        const QString text = index.data().toString();
        std::optional<CachedKey> &cached = m_keys[row];
        if (!cached || cached->text != text)
            cached = CachedKey{text, sortKey(sortAs(index.column()), text)};
        return cached->key;
    }

    struct CachedKey {
        QString text;
        SortKey key;
    };

    ListColumns m_columns;
    QString m_filter;
    mutable std::vector<std::optional<CachedKey>> m_keys; // by source row
    mutable int m_keysColumn = -1;
};

ListSetup *ListSetup::install(QTableWidget *table, const QString &key, const ListColumns &columns)
{
    return new ListSetup(table, table, nullptr, key, columns);
}

ListSetup *ListSetup::install(QTableView *view, QAbstractItemModel *source, const QString &key,
                              const ListColumns &columns)
{
    auto *proxy = new ListProxyModel(columns, view);
    proxy->setSourceModel(source);
    view->setModel(proxy);
    return new ListSetup(view, nullptr, proxy, key, columns);
}

ListSetup::ListSetup(QTableView *view, QTableWidget *table, ListProxyModel *proxy, const QString &key,
                     const ListColumns &columns)
    : QObject(view)
    , m_view(view)
    , m_table(table)
    , m_proxy(proxy)
    , m_key(key)
    , m_columns(columns)
{
    // Arrows move between the cells; Tab leaves the list like any other field.
    m_view->setTabKeyNavigation(false);
    QHeaderView *h = header();
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setStretchLastSection(false);
    if (m_columns.sortable) {
        h->setSectionsClickable(true);
        h->setSortIndicatorShown(true);
        h->setSortIndicator(-1, Qt::AscendingOrder);
        connect(h, &QHeaderView::sortIndicatorChanged, this, &ListSetup::sortBy);
    }
    connect(h, &QHeaderView::sectionResized, this, &ListSetup::sectionResizedByPerson);
    m_headerViewport = h->viewport();
    m_viewViewport = m_view->viewport();
    h->viewport()->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &ListSetup::emitCurrent);
    if (m_proxy) {
        connect(m_proxy, &QAbstractItemModel::modelReset, this, &ListSetup::afterRowsChanged);
    }

    QSettings settings;
    settings.beginGroup(settingsKey(m_key));
    if (settings.value(ColumnsKey).toInt() == h->count()) {
        const QStringList widths = settings.value(WidthsKey).toStringList();
        for (const QString &width : widths)
            m_widths.append(width.toInt());
        if (m_widths.size() != h->count())
            m_widths.clear();
    }
    fitColumns();
}

ListSetup::~ListSetup()
{
    if (m_widthsChanged)
        saveWidths();
}

QString ListSetup::settingsKey(const QString &key)
{
    return QStringLiteral("listas/") + key;
}

QHeaderView *ListSetup::header() const
{
    return m_view->horizontalHeader();
}

SortAs ListSetup::sortAs(int column) const
{
    return column >= 0 && column < m_columns.sortAs.size() ? m_columns.sortAs.at(column) : SortAs::Text;
}

int ListSetup::dataRow(int viewRow) const
{
    if (m_proxy) {
        const QModelIndex index = m_proxy->index(viewRow, 0);
        return index.isValid() ? m_proxy->mapToSource(index).row() : -1;
    }
    if (viewRow < 0 || viewRow >= m_table->rowCount())
        return -1;
    const QTableWidgetItem *item = m_table->item(viewRow, 0);
    const QVariant stamp = item ? item->data(DataRowRole) : QVariant();
    return stamp.isValid() ? stamp.toInt() : viewRow;
}

int ListSetup::viewRow(int dataRow) const
{
    if (dataRow < 0)
        return -1;
    if (m_proxy) {
        const QModelIndex source = m_proxy->sourceModel()->index(dataRow, 0);
        return source.isValid() ? m_proxy->mapFromSource(source).row() : -1;
    }
    for (int row = 0; row < m_table->rowCount(); ++row) {
        if (this->dataRow(row) == dataRow)
            return m_table->isRowHidden(row) ? -1 : row;
    }
    return -1;
}

int ListSetup::currentDataRow() const
{
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid() || (m_table && m_table->isRowHidden(current.row())))
        return -1;
    return dataRow(current.row());
}

void ListSetup::selectDataRow(int dataRow)
{
    const int row = viewRow(dataRow);
    if (row < 0) {
        m_view->selectionModel()->clear();
        emitCurrent();
        return;
    }
    m_view->selectRow(row);
    m_view->scrollTo(m_view->model()->index(row, 0));
    emitCurrent();
}

void ListSetup::rowsFilled()
{
    if (!m_table) {
        fitColumns();
        return;
    }
    m_foldedRows.clear();
    for (int row = 0; row < m_table->rowCount(); ++row) {
        QTableWidgetItem *item = m_table->item(row, 0);
        if (!item) {
            item = new QTableWidgetItem;
            m_table->setItem(row, 0, item);
        }
        item->setData(DataRowRole, row);
        // Amounts line up on their decimal comma, as on paper.
        for (int column = 0; column < m_columns.sortAs.size(); ++column) {
            if (m_columns.sortAs.at(column) != SortAs::Money)
                continue;
            if (QTableWidgetItem *amount = m_table->item(row, column))
                amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    if (m_sortColumn >= 0)
        sortTable(m_sortColumn, m_sortOrder);
    filterTable();
    fitColumns();
}

void ListSetup::clearSort()
{
    if (m_columns.sortable)
        header()->setSortIndicator(-1, Qt::AscendingOrder);
}

QLineEdit *ListSetup::filterBox(QWidget *parent)
{
    if (m_filterBox)
        return m_filterBox;
    m_filterBox = new QLineEdit(parent);
    m_filterBox->setPlaceholderText(QStringLiteral("Filtrar…"));
    m_filterBox->setAccessibleName(QStringLiteral("Filtrar"));
    m_filterBox->setClearButtonEnabled(true);
    setHint(m_filterBox, QStringLiteral("Mostra só as linhas que contêm o texto digitado, sem distinguir "
                                        "maiúsculas, minúsculas nem acentos. Esc limpa o filtro."));
    connect(m_filterBox, &QLineEdit::textChanged, this, &ListSetup::setFilterText);
    m_filterBox->installEventFilter(this);
    // The box stands above its list: Tab goes from the box to the list. The box is put in
    // front of the list, which keeps its own place among the window's fields.
    if (m_view->window() == m_filterBox->window())
        QWidget::setTabOrder(m_view->previousInFocusChain(), m_filterBox);
    return m_filterBox;
}

void ListSetup::setFilterText(const QString &text)
{
    const QString folded = foldForList(text.trimmed());
    if (folded == m_filter)
        return;
    m_filter = folded;
    const int current = currentDataRow();
    if (m_proxy)
        m_proxy->setFolded(m_filter);
    else
        filterTable();
    // The current row stays when it is still shown; otherwise the first row shown becomes current.
    if (viewRow(current) >= 0)
        selectDataRow(current);
    else
        selectDataRow(firstShownDataRow());
}

void ListSetup::clearFilter()
{
    if (m_filterBox)
        m_filterBox->clear();
    else
        setFilterText({});
}

int ListSetup::firstShownDataRow() const
{
    for (int row = 0; row < m_view->model()->rowCount(); ++row) {
        if (!m_table || !m_table->isRowHidden(row))
            return dataRow(row);
    }
    return -1;
}

void ListSetup::sortBy(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
    const int current = currentDataRow();
    if (m_proxy)
        m_proxy->sort(column, order);
    else
        sortTable(column, order);
    if (current >= 0)
        selectDataRow(current);
}

void ListSetup::sortTable(int column, Qt::SortOrder order)
{
    const int rows = m_table->rowCount();
    const int columns = m_table->columnCount();
    if (rows < 2)
        return;
    const int current = currentDataRow();
    std::vector<int> stamps(rows);
    std::vector<SortKey> keys(rows);
    const SortAs as = sortAs(column);
    for (int row = 0; row < rows; ++row) {
        stamps[row] = dataRow(row);
        if (column >= 0) {
            const QTableWidgetItem *item = m_table->item(row, column);
            keys[row] = sortKey(as, item ? item->text() : QString());
        }
    }
    // Equal cells keep the window's order, whichever way the sort goes.
    std::vector<int> shown(rows);
    std::iota(shown.begin(), shown.end(), 0);
    std::sort(shown.begin(), shown.end(), [&](int a, int b) {
        int c = column >= 0 ? compareKeys(keys[a], keys[b]) : 0;
        if (order == Qt::DescendingOrder)
            c = -c;
        return c != 0 ? c < 0 : stamps[a] < stamps[b];
    });

    // The items move, not their texts: whatever the window keeps on them moves with them.
    const QSignalBlocker blocker(m_table);
    m_table->setUpdatesEnabled(false);
    std::vector<std::vector<QTableWidgetItem *>> taken(rows, std::vector<QTableWidgetItem *>(columns));
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < columns; ++c)
            taken[row][c] = m_table->takeItem(row, c);
    }
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < columns; ++c)
            m_table->setItem(row, c, taken[shown[row]][c]);
    }
    m_table->setUpdatesEnabled(true);
    filterTable();
    if (current >= 0) {
        const int row = viewRow(current);
        if (row >= 0)
            m_table->setCurrentCell(row, qMax(0, m_table->currentColumn()));
    }
}

void ListSetup::filterTable()
{
    const int rows = m_table->rowCount();
    const int columns = m_table->columnCount();
    // Each letter typed filters again: the rows are folded once per filling, by data row, which
    // a sort does not change.
    if (!m_filter.isEmpty() && m_foldedRows.size() != std::size_t(rows)) {
        m_foldedRows.assign(rows, QStringList());
        for (int row = 0; row < rows; ++row) {
            const int data = dataRow(row);
            if (data < 0 || data >= rows)
                continue;
            QStringList &folded = m_foldedRows[data];
            for (int column = 0; column < columns; ++column) {
                const QTableWidgetItem *item = m_table->item(row, column);
                folded.append(item ? foldForList(item->text()) : QString());
            }
        }
    }
    const Filter filter(m_filter);
    for (int row = 0; row < rows; ++row) {
        bool shown = m_filter.isEmpty();
        const int data = dataRow(row);
        const QStringList folded = shown || data < 0 || data >= rows ? QStringList() : m_foldedRows.at(data);
        for (int column = 0; !shown && column < folded.size(); ++column)
            shown = filter.matchesFolded(sortAs(column), folded.at(column));
        if (m_table->isRowHidden(row) == shown)
            m_table->setRowHidden(row, !shown);
    }
}

void ListSetup::afterRowsChanged()
{
    fitColumns();
    emitCurrent();
}

void ListSetup::fitColumns()
{
    if (!m_widths.isEmpty()) {
        applyWidths(m_widths);
        return;
    }
    const QScopedValueRollback adjusting(m_adjusting, true);
    m_view->resizeColumnsToContents();
    const int fill = m_columns.fill;
    m_fillContent = fill >= 0 && fill < header()->count() ? header()->sectionSize(fill) : 0;
    stretchFillColumn();
}

void ListSetup::stretchFillColumn()
{
    const int fill = m_columns.fill;
    QHeaderView *h = header();
    if (!m_widths.isEmpty() || fill < 0 || fill >= h->count())
        return;
    const QScopedValueRollback adjusting(m_adjusting, true);
    int others = 0;
    for (int section = 0; section < h->count(); ++section) {
        if (section != fill && !h->isSectionHidden(section))
            others += h->sectionSize(section);
    }
    h->resizeSection(fill, qMax(m_fillContent, m_view->viewport()->width() - others));
}

void ListSetup::applyWidths(const QList<int> &widths)
{
    const QScopedValueRollback adjusting(m_adjusting, true);
    QHeaderView *h = header();
    for (int section = 0; section < h->count() && section < widths.size(); ++section) {
        if (widths.at(section) > 0)
            h->resizeSection(section, widths.at(section));
    }
}

void ListSetup::sectionResizedByPerson()
{
    // Only a drag (or double click) on the header is the person's; fitting, filling and the
    // window's resizing are not.
    if (m_adjusting || !m_headerPressed)
        return;
    QHeaderView *h = header();
    m_widths.clear();
    for (int section = 0; section < h->count(); ++section)
        m_widths.append(h->sectionSize(section));
    m_widthsChanged = true;
}

void ListSetup::saveWidths()
{
    QStringList widths;
    for (const int width : std::as_const(m_widths))
        widths.append(QString::number(width));
    QSettings settings;
    settings.beginGroup(settingsKey(m_key));
    settings.setValue(ColumnsKey, int(m_widths.size()));
    settings.setValue(WidthsKey, widths);
    m_widthsChanged = false;
}

void ListSetup::emitCurrent()
{
    Q_EMIT currentDataRowChanged(currentDataRow());
}

bool ListSetup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_headerViewport) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_headerPressed = true;
            break;
        case QEvent::MouseButtonRelease:
            m_headerPressed = false;
            if (m_widthsChanged)
                saveWidths();
            break;
        default:
            break;
        }
    } else if (watched == m_viewViewport && event->type() == QEvent::Resize) {
        stretchFillColumn();
    } else if (watched == m_filterBox && m_filterBox) {
        const bool keyEvent = event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
        const auto *key = keyEvent ? static_cast<QKeyEvent *>(event) : nullptr;
        // Esc clears the filter first; with the box empty it is the window's again.
        if (key && key->key() == Qt::Key_Escape && !m_filterBox->text().isEmpty()) {
            event->accept();
            if (event->type() == QEvent::KeyPress)
                m_filterBox->clear();
            return true;
        }
        // Down goes on to the rows shown.
        if (key && event->type() == QEvent::KeyPress && key->key() == Qt::Key_Down) {
            m_view->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kelm
