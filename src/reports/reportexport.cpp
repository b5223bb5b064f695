#include "reports/reportexport.h"

#include "files/producedfile.h"
#include "reports/reportformats.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <iterator>
#include <xlsxwriter.h>

namespace kelm
{

namespace
{

// One column of the table: the item that prints it and the caption over it.
struct ExportColumn {
    const ReportItem *item = nullptr;
    QString caption;
    // A computed heading that carries its own caption ("Mês: março") prints only the value.
    QString prefix;
};

bool printsValue(const ReportItem &item)
{
    return item.kind == ReportItem::Kind::Field || item.kind == ReportItem::Kind::Computed;
}

qreal horizontalOverlap(const QRectF &a, const QRectF &b)
{
    return std::min(a.right(), b.right()) - std::max(a.left(), b.left());
}

QString cleanCaption(QString text)
{
    text = text.simplified();
    while (text.endsWith(u':'))
        text.chop(1);
    return text.trimmed();
}

// The caption printed above a detail field: the one of `band` that shares the most width
// with it.
QString captionAbove(const ReportItem &field, const Band &band)
{
    QString best;
    qreal bestOverlap = 0;
    for (const ReportItem &item : band.items) {
        if (item.kind != ReportItem::Kind::Caption || item.text.trimmed().isEmpty())
            continue;
        const qreal overlap = horizontalOverlap(item.rect, field.rect);
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = item.text;
        }
    }
    return cleanCaption(best);
}

// The caption printed just left of a group-heading field, on the same line.
QString captionBeside(const ReportItem &field, const Band &band)
{
    QString best;
    qreal bestRight = -1;
    for (const ReportItem &item : band.items) {
        if (item.kind != ReportItem::Kind::Caption || item.text.trimmed().isEmpty())
            continue;
        const bool sameLine =
            std::min(item.rect.bottom(), field.rect.bottom()) > std::max(item.rect.top(), field.rect.top());
        if (sameLine && item.rect.left() < field.rect.left() && item.rect.left() > bestRight) {
            bestRight = item.rect.left();
            best = item.text;
        }
    }
    return cleanCaption(best);
}

// Left to right, then top to bottom, as a person reads the band.
QList<const ReportItem *> valueItems(const Band &band)
{
    QList<const ReportItem *> items;
    for (const ReportItem &item : band.items)
        if (printsValue(item))
            items.append(&item);
    std::stable_sort(items.begin(), items.end(), [](const ReportItem *a, const ReportItem *b) {
        if (a->rect.top() + 1 < b->rect.top() || b->rect.top() + 1 < a->rect.top())
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    return items;
}

// A computed text "Caption: value" names its own column.
QString ownCaption(const ReportItem &item, const ReportRecords &records)
{
    if (item.kind != ReportItem::Kind::Computed || !item.compute || records.isEmpty())
        return {};
    static const QRegularExpression labelled(QStringLiteral("^([^:]{1,40}):\\s"));
    const auto match = labelled.match(item.compute(records.constFirst()));
    return match.hasMatch() ? match.captured(0) : QString();
}

QList<ExportColumn> exportColumns(const Report &report)
{
    QList<ExportColumn> columns;
    QStringList seen;
    const auto add = [&](const ReportItem *item, const QString &caption) {
        if (item->kind == ReportItem::Kind::Field) {
            if (seen.contains(item->column))
                return;
            seen.append(item->column);
        }
        ExportColumn column{item, caption, {}};
        if (caption.isEmpty()) {
            column.prefix = ownCaption(*item, report.records);
            column.caption = column.prefix.isEmpty() ? item->column : cleanCaption(column.prefix);
        }
        columns.append(column);
    };
    for (const ReportGroup &group : report.groups)
        for (const ReportItem *item : valueItems(group.header))
            add(item, captionBeside(*item, group.header));
    // Detail headings sit in the page header; reports without one print them in the innermost
    // group heading or the title.
    QList<const Band *> headings{&report.pageHeader};
    for (auto group = report.groups.crbegin(); group != report.groups.crend(); ++group)
        headings.append(&group->header);
    headings.append(&report.titleBand);
    for (const ReportItem *item : valueItems(report.detail)) {
        QString caption;
        for (const Band *band : headings) {
            caption = captionAbove(*item, *band);
            if (!caption.isEmpty())
                break;
        }
        add(item, caption);
    }
    return columns;
}

// The printed text read back as the value it shows: "1.234,56" an amount, "10/03/2010" a
// date. Codes keep their leading zeros as text.
ExportCell cellFor(const ExportColumn &column, const ReportRecord &record)
{
    const ReportItem &item = *column.item;
    ExportCell cell;
    QString printed;
    if (item.kind == ReportItem::Kind::Computed) {
        printed = item.compute ? item.compute(record) : QString();
        if (!column.prefix.isEmpty() && printed.startsWith(column.prefix))
            printed = printed.mid(column.prefix.size());
    } else {
        const QVariant value = record.value(item.column);
        printed = item.format ? item.format(value) : formats::plainValue(value);
        const QMetaType type = value.metaType();
        const bool integral = type == QMetaType::fromType<int>() || type == QMetaType::fromType<qlonglong>();
        if (integral && printed == QString::number(value.toLongLong())) {
            cell.kind = ExportCell::Kind::Integer;
            cell.integer = value.toLongLong();
            return cell;
        }
    }
    printed = printed.trimmed();
    if (printed.isEmpty())
        return cell;
    static const QRegularExpression amount(QStringLiteral("^-?\\d{1,3}(\\.\\d{3})*,\\d{1,4}$"));
    static const QRegularExpression date(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
    if (amount.match(printed).hasMatch()) {
        if (const auto money = Money::parse(printed)) {
            cell.kind = ExportCell::Kind::Amount;
            cell.amount = *money;
            return cell;
        }
    }
    if (date.match(printed).hasMatch()) {
        const QDate parsed = QDate::fromString(printed, QStringLiteral("dd/MM/yyyy"));
        if (parsed.isValid()) {
            cell.kind = ExportCell::Kind::Date;
            cell.date = parsed;
            return cell;
        }
    }
    cell.kind = ExportCell::Kind::Text;
    cell.text = printed;
    return cell;
}

ReportError writeFailure(const QString &fileName, const QString &reason)
{
    return ReportError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                           .arg(QDir::toNativeSeparators(fileName), reason));
}

QString csvField(const QString &text)
{
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// A text a spreadsheet program would take for a formula (a user name "=HYPERLINK(...)" typed at
// the log-in, an address "-1+1") gets a leading apostrophe, the usual mark of a text cell, so that
// it opens as the text it is. Amounts, counts and dates are numbers and are written as such.
QString csvTextField(const QString &text)
{
    static constexpr char16_t Formula[] = {u'=', u'+', u'-', u'@', u'\t', u'\r'};
    if (!text.isEmpty() &&
        std::find(std::begin(Formula), std::end(Formula), text.front().unicode()) != std::end(Formula))
        return csvField(u'\'' + text);
    return csvField(text);
}

QString csvText(const ExportCell &cell)
{
    switch (cell.kind) {
    case ExportCell::Kind::Empty:
        return {};
    case ExportCell::Kind::Text:
        return csvTextField(cell.text);
    case ExportCell::Kind::Amount:
        // No grouping: Brazilian spreadsheet programs read "1234,56" as a number.
        return cell.amount.toPlainString(2);
    case ExportCell::Kind::Integer:
        return QString::number(cell.integer);
    case ExportCell::Kind::Date:
        return cell.date.toString(QStringLiteral("dd/MM/yyyy"));
    }
    return {};
}

QByteArray csvBytes(const ExportTable &table)
{
    QString text;
    const auto line = [&text](const QStringList &fields) {
        text += fields.join(u';') + QStringLiteral("\r\n");
    };
    QStringList captions;
    for (const QString &caption : table.captions)
        captions.append(csvTextField(caption));
    line(captions);
    for (const auto &row : table.rows) {
        QStringList fields;
        for (const ExportCell &cell : row)
            fields.append(csvText(cell));
        line(fields);
    }
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

// Worksheet names: at most 31 characters, none of []:*?/\.
QString sheetName(const QString &title)
{
    QString name = title.simplified();
    static const QRegularExpression forbidden(QStringLiteral("[\\[\\]:*?/\\\\']"));
    name.replace(forbidden, QStringLiteral("-"));
    name = name.left(31).trimmed();
    return name.isEmpty() ? QStringLiteral("Relatório") : name;
}

QByteArray xlsxBytes(const ExportTable &table, const QString &fileName)
{
    // The library writes to a name of its own; the result replaces the target in one step.
    QTemporaryDir work;
    if (!work.isValid())
        throw writeFailure(fileName, work.errorString());
    const QString part = work.filePath(QStringLiteral("relatorio.xlsx"));
    const QByteArray partName = QFile::encodeName(part);
    lxw_workbook *book = workbook_new(partName.constData());
    if (!book)
        throw writeFailure(fileName, QStringLiteral("a planilha não pôde ser criada."));
    const QByteArray name = sheetName(table.title).toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(book, name.constData());
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format *amount = workbook_add_format(book);
    format_set_num_format(amount, "#,##0.00");
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "dd/mm/yyyy");

    lxw_error error = LXW_NO_ERROR;
    const auto keep = [&error](lxw_error result) {
        if (error == LXW_NO_ERROR)
            error = result;
    };
    for (int c = 0; c < table.captions.size(); ++c)
        keep(worksheet_write_string(sheet, 0, lxw_col_t(c), table.captions.at(c).toUtf8().constData(), bold));
    for (int r = 0; r < table.rows.size(); ++r) {
        const lxw_row_t row = lxw_row_t(r + 1);
        const auto &cells = table.rows.at(r);
        for (int c = 0; c < cells.size(); ++c) {
            const ExportCell &cell = cells.at(c);
            const lxw_col_t col = lxw_col_t(c);
            switch (cell.kind) {
            case ExportCell::Kind::Empty:
                break;
            case ExportCell::Kind::Text:
                keep(worksheet_write_string(sheet, row, col, cell.text.toUtf8().constData(), nullptr));
                break;
            case ExportCell::Kind::Amount:
                // A spreadsheet number is a double; the amount has at most four decimals, which
                // the nearest double shows back exactly.
                keep(worksheet_write_number(sheet, row, col, double(cell.amount.raw()) / Money::Scale,
                                            amount));
                break;
            case ExportCell::Kind::Integer:
                keep(worksheet_write_number(sheet, row, col, double(cell.integer), nullptr));
                break;
            case ExportCell::Kind::Date: {
                lxw_datetime moment{cell.date.year(), cell.date.month(), cell.date.day(), 0, 0, 0.0};
                keep(worksheet_write_datetime(sheet, row, col, &moment, date));
                break;
            }
            }
        }
    }
    worksheet_freeze_panes(sheet, 1, 0);
    const lxw_error closed = workbook_close(book);
    keep(closed);
    if (error != LXW_NO_ERROR)
        throw writeFailure(fileName, QString::fromUtf8(lxw_strerror(error)));
    QFile written(part);
    if (!written.open(QIODevice::ReadOnly))
        throw writeFailure(fileName, written.errorString());
    return written.readAll();
}

} // namespace

ExportTable exportTable(const Report &report)
{
    const QList<ExportColumn> columns = exportColumns(report);
    ExportTable table;
    table.title = report.title;
    for (const ExportColumn &column : columns)
        table.captions.append(column.caption);
    table.rows.reserve(report.records.size());
    for (const ReportRecord &record : report.records) {
        QList<ExportCell> row;
        row.reserve(columns.size());
        for (const ExportColumn &column : columns)
            row.append(cellFor(column, record));
        table.rows.append(row);
    }
    return table;
}

bool isSpreadsheetFileName(const QString &fileName)
{
    return fileName.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive) ||
           fileName.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
}

int exportReport(const Report &report, const QString &fileName)
{
    if (!isSpreadsheetFileName(fileName))
        throw writeFailure(fileName, QStringLiteral("use a extensão .xlsx ou .csv."));
    const ExportTable table = exportTable(report);
    const QByteArray bytes = fileName.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)
                                 ? csvBytes(table)
                                 : xlsxBytes(table, fileName);
    try {
        writeProducedFile(report.audit, fileName, bytes,
                          QStringLiteral("de planilha do relatório ") + report.title);
    } catch (const FileWriteError &error) {
        throw ReportError(error.message());
    }
    return int(table.rows.size());
}

} // namespace kelm
