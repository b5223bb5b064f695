#include "jetwriter.h"

#include "migration/jetheader.h"

#include <QDateTime>
#include <QFile>
#include <QtEndian>
#include <cstring>
#include <stdexcept>

namespace kelm::test
{

using kelm::JetType;

namespace
{

constexpr int kPage = 4096;
constexpr int kDataHeader = 14; // type, 1, free space, table page, 4 unknown, row count
constexpr int kMaxRowsPerPage = 255;

struct Page {
    QByteArray bytes = QByteArray(kPage, '\0');
    void put8(int at, quint8 v) { bytes[at] = static_cast<char>(v); }
    void put16(int at, quint16 v) { qToLittleEndian(v, bytes.data() + at); }
    void put32(int at, quint32 v) { qToLittleEndian(v, bytes.data() + at); }
};

void append16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void append32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

QByteArray ucs2(const QString &text)
{
    QByteArray out;
    for (const QChar c : text)
        append16(out, c.unicode());
    return out;
}

int mdbTypeCode(JetType type)
{
    switch (type) {
    case JetType::YesNo:
        return 0x01;
    case JetType::Byte:
        return 0x02;
    case JetType::Short:
        return 0x03;
    case JetType::Long:
        return 0x04;
    case JetType::Currency:
        return 0x05;
    case JetType::Single:
        return 0x06;
    case JetType::Double:
        return 0x07;
    case JetType::DateTime:
        return 0x08;
    case JetType::Text:
        return 0x0a;
    case JetType::Memo:
        return 0x0c;
    default:
        throw std::runtime_error("JetWriter: column type not written");
    }
}

int fixedSize(JetType type)
{
    switch (type) {
    case JetType::YesNo:
        return 0; // kept in the null mask
    case JetType::Byte:
        return 1;
    case JetType::Short:
        return 2;
    case JetType::Long:
    case JetType::Single:
        return 4;
    case JetType::Currency:
    case JetType::Double:
    case JetType::DateTime:
        return 8;
    default:
        return -1; // variable
    }
}

double jetDays(const QDateTime &moment)
{
    const qint64 days = QDate(1899, 12, 30).daysTo(moment.date());
    const double fraction = moment.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

struct ColumnPlace {
    int number = 0;      // column number, also the null-mask bit
    int fixedOffset = 0; // in the fixed part (after the 2-byte column count)
    int varIndex = 0;    // among the variable columns
};

struct TableShape {
    QList<JetWriterColumn> columns;
    QList<ColumnPlace> places;
    int varCount = 0;
};

TableShape shapeOf(const QList<JetWriterColumn> &columns)
{
    TableShape shape;
    shape.columns = columns;
    int fixed = 0;
    for (int i = 0; i < columns.size(); ++i) {
        ColumnPlace place;
        place.number = i;
        const int size = fixedSize(columns.at(i).type);
        if (size >= 0) {
            place.fixedOffset = fixed;
            fixed += size;
        } else {
            place.varIndex = shape.varCount++;
        }
        shape.places.append(place);
    }
    return shape;
}

// One row in the Jet 4 layout: column count, fixed part, variable part, end-of-data and
// the variable offsets in reverse order, variable count, null mask.
QByteArray encodeRow(const TableShape &shape, const QVariantList &values)
{
    const int count = static_cast<int>(shape.columns.size());
    if (values.size() != count)
        throw std::runtime_error("JetWriter: row with a wrong number of values");
    QByteArray nullMask((count + 7) / 8, '\0');
    int fixedLength = 0;
    for (const JetWriterColumn &c : shape.columns)
        fixedLength += qMax(0, fixedSize(c.type));
    QByteArray row;
    append16(row, static_cast<quint16>(count));
    row.append(QByteArray(fixedLength, '\0'));
    QList<int> varOffsets(shape.varCount, 0);
    QList<QByteArray> varData(shape.varCount);

    for (int i = 0; i < count; ++i) {
        const JetWriterColumn &column = shape.columns.at(i);
        const ColumnPlace &place = shape.places.at(i);
        const QVariant &value = values.at(i);
        const bool present = !value.isNull();
        auto setBit = [&] {
            nullMask[place.number / 8] =
                static_cast<char>(nullMask[place.number / 8] | (1 << (place.number % 8)));
        };
        char *fixed = row.data() + 2 + place.fixedOffset;
        switch (column.type) {
        case JetType::YesNo:
            if (value.toBool())
                setBit();
            break;
        case JetType::Byte:
            if (present) {
                setBit();
                fixed[0] = static_cast<char>(value.toLongLong());
            }
            break;
        case JetType::Short:
            if (present) {
                setBit();
                qToLittleEndian(static_cast<qint16>(value.toLongLong()), fixed);
            }
            break;
        case JetType::Long:
            if (present) {
                setBit();
                qToLittleEndian(static_cast<qint32>(value.toLongLong()), fixed);
            }
            break;
        case JetType::Currency:
            if (present) {
                setBit();
                qToLittleEndian(static_cast<qint64>(value.toLongLong()), fixed);
            }
            break;
        case JetType::Single:
            if (present) {
                setBit();
                const float f = value.toFloat();
                std::memcpy(fixed, &f, 4);
            }
            break;
        case JetType::Double:
        case JetType::DateTime:
            if (present) {
                setBit();
                const double d =
                    column.type == JetType::Double ? value.toDouble() : jetDays(value.toDateTime());
                std::memcpy(fixed, &d, 8);
            }
            break;
        case JetType::Text:
            if (present) {
                setBit();
                varData[place.varIndex] = ucs2(value.toString());
            }
            break;
        case JetType::Memo:
            if (present) {
                setBit();
                // Kept inside the row: length with the "inline" flag, then 8 unused bytes.
                const QByteArray text = ucs2(value.toString());
                QByteArray memo;
                append32(memo, static_cast<quint32>(text.size()) | 0x80000000u);
                append32(memo, 0);
                append32(memo, 0);
                varData[place.varIndex] = memo + text;
            }
            break;
        default:
            throw std::runtime_error("JetWriter: column type not written");
        }
    }
    for (int v = 0; v < shape.varCount; ++v) {
        varOffsets[v] = static_cast<int>(row.size());
        row.append(varData.at(v));
    }
    if (shape.varCount > 0) {
        const int eod = static_cast<int>(row.size());
        append16(row, static_cast<quint16>(eod));
        for (int v = shape.varCount - 1; v >= 0; --v)
            append16(row, static_cast<quint16>(varOffsets.at(v)));
        append16(row, static_cast<quint16>(shape.varCount));
    }
    row.append(nullMask);
    return row;
}

// Packs rows into data pages owned by `tdefPage`, from the end of each page backwards.
QList<Page> dataPages(const QList<QByteArray> &rows, quint32 tdefPage)
{
    QList<Page> pages;
    int index = 0;
    while (index < rows.size() || pages.isEmpty()) {
        Page page;
        page.put8(0, 0x01);
        page.put8(1, 0x01);
        page.put32(4, tdefPage);
        int end = kPage;
        int count = 0;
        while (index < rows.size() && count < kMaxRowsPerPage) {
            const QByteArray &row = rows.at(index);
            if (row.size() > kPage - kDataHeader - 2)
                throw std::runtime_error("JetWriter: row longer than a page");
            const int start = end - static_cast<int>(row.size());
            if (start < kDataHeader + 2 * (count + 1))
                break;
            std::memcpy(page.bytes.data() + start, row.constData(), row.size());
            page.put16(kDataHeader + 2 * count, static_cast<quint16>(start));
            end = start;
            ++count;
            ++index;
        }
        page.put16(12, static_cast<quint16>(count));
        page.put16(2, static_cast<quint16>(end - kDataHeader - 2 * count));
        pages.append(page);
        if (rows.isEmpty())
            break;
    }
    return pages;
}

// A page holding two rows: the map of the pages a table owns (type 0: first page, then
// one bit per page) and its map of pages with free space (left empty).
Page usageMapPage(quint32 firstDataPage, int dataPageCount)
{
    QByteArray used;
    used.append('\0');
    append32(used, firstDataPage);
    QByteArray bits((dataPageCount + 7) / 8, '\0');
    for (int i = 0; i < dataPageCount; ++i)
        bits[i / 8] = static_cast<char>(bits[i / 8] | (1 << (i % 8)));
    used.append(bits);
    QByteArray free;
    free.append('\0');
    append32(free, firstDataPage);
    free.append('\0');
    if (used.size() + free.size() > kPage - kDataHeader - 4)
        throw std::runtime_error("JetWriter: table too large for one usage map");

    Page page;
    page.put8(0, 0x01);
    page.put8(1, 0x01);
    int end = kPage;
    int count = 0;
    for (const QByteArray &row : {used, free}) {
        const int start = end - static_cast<int>(row.size());
        std::memcpy(page.bytes.data() + start, row.constData(), row.size());
        page.put16(kDataHeader + 2 * count, static_cast<quint16>(start));
        end = start;
        ++count;
    }
    page.put16(12, static_cast<quint16>(count));
    page.put16(2, static_cast<quint16>(end - kDataHeader - 2 * count));
    return page;
}

Page tableDefinition(const TableShape &shape, qint64 rowCount, quint32 nextAutoNumber, quint32 mapPage,
                     bool system)
{
    Page page;
    page.put8(0, 0x02);
    page.put8(1, 0x01);
    page.put32(16, static_cast<quint32>(rowCount));
    page.put32(20, nextAutoNumber);
    page.put8(24, nextAutoNumber ? 0x01 : 0x00);
    page.put8(40, system ? 0x53 : 0x4e);
    const int count = static_cast<int>(shape.columns.size());
    page.put16(41, static_cast<quint16>(count));
    page.put16(43, static_cast<quint16>(shape.varCount));
    page.put16(45, static_cast<quint16>(count));
    page.put32(47, 0);
    page.put32(51, 0);
    page.put32(55, (mapPage << 8) | 0);
    page.put32(59, (mapPage << 8) | 1);
    int at = 63;
    for (int i = 0; i < count; ++i) {
        const JetWriterColumn &column = shape.columns.at(i);
        const ColumnPlace &place = shape.places.at(i);
        const int size = fixedSize(column.type);
        page.put8(at, static_cast<quint8>(mdbTypeCode(column.type)));
        page.put16(at + 5, static_cast<quint16>(place.number));
        page.put16(at + 7, static_cast<quint16>(size >= 0 ? 0 : place.varIndex));
        page.put16(at + 9, static_cast<quint16>(place.number));
        if (column.type == JetType::Text || column.type == JetType::Memo)
            page.put16(at + 11, 0x0409); // general sort order
        quint8 flags = 0x02;             // may be null
        if (size >= 0)
            flags |= 0x01;
        if (column.autoNumber)
            flags |= 0x04;
        page.put8(at + 15, flags);
        page.put16(at + 21, static_cast<quint16>(size >= 0 ? place.fixedOffset : 0));
        const int length = column.type == JetType::Text ? column.maxChars * 2 : qMax(0, size);
        page.put16(at + 23, static_cast<quint16>(length));
        at += 25;
    }
    for (const JetWriterColumn &column : shape.columns) {
        const QByteArray name = ucs2(column.name);
        page.put16(at, static_cast<quint16>(name.size()));
        std::memcpy(page.bytes.data() + at + 2, name.constData(), name.size());
        at += 2 + static_cast<int>(name.size());
    }
    if (at > kPage)
        throw std::runtime_error("JetWriter: table definition longer than a page");
    page.put32(8, static_cast<quint32>(at - 8));
    page.put16(2, static_cast<quint16>(kPage - at - 8));
    return page;
}

Page header(const QString &password)
{
    Page page;
    page.put8(0, 0x00);
    page.put8(1, 0x01);
    std::memcpy(page.bytes.data() + 4, "Standard Jet DB", 16);
    page.put32(0x14, 1); // Jet 4
    page.put16(0x3c, 1252);
    page.put32(0x6e, 0x0409);
    const double created = 45000.5;
    std::memcpy(page.bytes.data() + 0x72, &created, 8);
    // The password, UCS-2, masked with the whole days of the creation date.
    QByteArray stored = ucs2(password.left(20));
    stored.append(QByteArray(40 - stored.size(), '\0'));
    char mask[4];
    qToLittleEndian(static_cast<qint32>(created), mask);
    for (int i = 0; i < 40; ++i)
        page.bytes[0x42 + i] = static_cast<char>(stored.at(i) ^ mask[i % 4]);
    const int length = kelm::jetMaskedLength(4);
    page.bytes.replace(kelm::kJetMaskedStart, length,
                       kelm::jetHeaderMask(page.bytes.mid(kelm::kJetMaskedStart, length)));
    return page;
}

} // namespace

void JetWriter::addTable(const QString &name, const QList<JetWriterColumn> &columns)
{
    m_tables.append(Table{name, columns, {}});
}

void JetWriter::addRow(const QString &table, const QVariantList &values)
{
    for (Table &t : m_tables) {
        if (t.name == table) {
            t.rows.append(values);
            return;
        }
    }
    throw std::runtime_error("JetWriter: unknown table");
}

void JetWriter::write(const QString &path) const
{
    // Page 0 header, 1 global usage map, 2 MSysObjects' definition, 3 its usage map, then
    // per table: definition, usage map, data pages; the catalog's data pages last.
    QList<Page> pages;
    pages.append(header(m_password));
    Page global;
    global.put8(0, 0x05);
    global.put8(1, 0x01);
    pages.append(global);
    pages.append(Page()); // MSysObjects' definition, filled in below
    pages.append(Page()); // its usage map

    const TableShape catalogShape = shapeOf({{QStringLiteral("Id"), JetType::Long},
                                             {QStringLiteral("ParentId"), JetType::Long},
                                             {QStringLiteral("Name"), JetType::Text, 128},
                                             {QStringLiteral("Type"), JetType::Short},
                                             {QStringLiteral("Flags"), JetType::Long},
                                             {QStringLiteral("LvProp"), JetType::Memo}});
    QList<QByteArray> catalogRows;
    for (const Table &table : m_tables) {
        const TableShape shape = shapeOf(table.columns);
        QList<QByteArray> rows;
        qint64 highestAuto = 0;
        int autoColumn = -1;
        for (int c = 0; c < table.columns.size(); ++c)
            if (table.columns.at(c).autoNumber)
                autoColumn = c;
        for (const QVariantList &values : table.rows) {
            rows.append(encodeRow(shape, values));
            if (autoColumn >= 0)
                highestAuto = qMax(highestAuto, values.at(autoColumn).toLongLong());
        }
        const auto tdefPage = static_cast<quint32>(pages.size());
        const quint32 mapPage = tdefPage + 1;
        const QList<Page> data = dataPages(rows, tdefPage);
        pages.append(tableDefinition(
            shape, rows.size(), autoColumn >= 0 ? static_cast<quint32>(highestAuto + 1) : 0, mapPage, false));
        pages.append(usageMapPage(mapPage + 1, static_cast<int>(data.size())));
        pages.append(data);
        catalogRows.append(encodeRow(catalogShape, {static_cast<qlonglong>(tdefPage), QVariant(), table.name,
                                                    qlonglong(1), qlonglong(0), QVariant()}));
    }
    const auto firstCatalogData = static_cast<quint32>(pages.size());
    const QList<Page> catalogData = dataPages(catalogRows, 2);
    pages[2] = tableDefinition(catalogShape, catalogRows.size(), 0, 3, true);
    pages[3] = usageMapPage(firstCatalogData, static_cast<int>(catalogData.size()));
    pages.append(catalogData);

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("JetWriter: cannot write the file");
    for (const Page &page : pages)
        file.write(page.bytes);
}

} // namespace kelm::test
