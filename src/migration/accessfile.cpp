#include "migration/accessfile.h"

#include "migration/accesserror.h"
#include "migration/jetheader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cstring>
#include <mdbtools.h>
#include <vector>

namespace kelm
{

namespace
{

// Text and memo values arrive through mdbtools' buffers; a value filling one completely
// may have been cut, and is refused rather than carried shortened.
constexpr size_t kBindSize = 256 * 1024;

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

[[noreturn]] void throwDamaged(const QString &path, const QString &detail)
{
    throw AccessFileError(QStringLiteral("O arquivo \"%1\" está danificado e não pode ser lido (%2).")
                              .arg(shown(path), detail));
}

JetType jetType(int mdbType)
{
    switch (mdbType) {
    case MDB_BOOL:
        return JetType::YesNo;
    case MDB_BYTE:
        return JetType::Byte;
    case MDB_INT:
        return JetType::Short;
    case MDB_LONGINT:
        return JetType::Long;
    case MDB_MONEY:
        return JetType::Currency;
    case MDB_FLOAT:
        return JetType::Single;
    case MDB_DOUBLE:
        return JetType::Double;
    case MDB_DATETIME:
        return JetType::DateTime;
    case MDB_BINARY:
        return JetType::Binary;
    case MDB_TEXT:
        return JetType::Text;
    case MDB_OLE:
        return JetType::OleObject;
    case MDB_MEMO:
        return JetType::Memo;
    case MDB_REPID:
        return JetType::Guid;
    case MDB_NUMERIC:
        return JetType::Decimal;
    default:
        return JetType::Other;
    }
}

// Values mdbtools turns into text for us; every other type is read from the row's bytes.
bool isBound(JetType type)
{
    return type == JetType::Text || type == JetType::Memo || type == JetType::Decimal ||
           type == JetType::Guid || type == JetType::Binary;
}

int fixedSize(JetType type)
{
    switch (type) {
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
        return 0;
    }
}

// The row count the catalog's table definition (always page 2) records.
unsigned int catalogRowCount(const QString &path, int jetVersion)
{
    const qint64 pageSize = jetVersion == 3 ? 2048 : 4096;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(2 * pageSize))
        return 0;
    const QByteArray page = file.read(pageSize);
    const int offset = jetVersion == 3 ? 12 : 16;
    if (page.size() != pageSize || page.at(0) != 0x02)
        return 0;
    return qFromLittleEndian<quint32>(page.constData() + offset);
}

} // namespace

struct AccessFile::Handle {
    MdbHandle *mdb = nullptr;
    ~Handle()
    {
        if (mdb)
            mdb_close(mdb);
    }
};

struct AccessTableReader::Table {
    MdbHandle *mdb = nullptr;
    MdbTableDef *def = nullptr;
    std::vector<std::vector<char>> buffers; // one per column; empty when not bound
    std::vector<int> lengths;
    ~Table()
    {
        if (def)
            mdb_free_tabledef(def);
    }
};

AccessFile::AccessFile(QString path, int jetVersion, std::unique_ptr<Handle> handle)
    : m_path(std::move(path))
    , m_jetVersion(jetVersion)
    , m_handle(std::move(handle))
{
}

AccessFile::~AccessFile() = default;

std::unique_ptr<AccessFile> AccessFile::open(const QString &path, const QString &password)
{
    if (!QFileInfo(path).isFile())
        throw AccessFileError(QStringLiteral("O arquivo \"%1\" não foi encontrado.").arg(shown(path)));
    const JetHeader header = readJetHeader(path);
    if (header.encodingKey != 0)
        throw AccessFileError(
            QStringLiteral("O arquivo \"%1\" está codificado e não pode ser lido. Abra-o no Access e "
                           "decodifique-o (Ferramentas, Segurança, Codificar/decodificar banco de dados) "
                           "antes de trazê-lo.")
                .arg(shown(path)));
    if (!header.password.isEmpty() && header.password != password)
        throw AccessFileError(
            QStringLiteral("A senha do banco de dados \"%1\" não confere.").arg(shown(path)));

    auto handle = std::make_unique<Handle>();
    handle->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!handle->mdb)
        throwDamaged(path, QStringLiteral("o cabeçalho não pôde ser lido"));
    mdb_set_bind_size(handle->mdb, kBindSize);
    if (!mdb_read_catalog(handle->mdb, MDB_ANY))
        throwDamaged(path, QStringLiteral("a lista de tabelas não pôde ser lida"));
    // mdbtools stops quietly at a page it cannot read: a catalog shorter than its own count
    // is a cut or damaged file.
    if (handle->mdb->num_catalog != catalogRowCount(path, header.jetVersion))
        throwDamaged(path, QStringLiteral("a lista de tabelas está incompleta"));
    return std::unique_ptr<AccessFile>(new AccessFile(path, header.jetVersion, std::move(handle)));
}

QStringList AccessFile::tableNames() const
{
    QStringList names;
    MdbHandle *mdb = m_handle->mdb;
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
            names.append(QString::fromUtf8(entry->object_name));
    }
    return names;
}

QList<JetColumn> AccessFile::columns(const QString &table) const
{
    return readTable(table)->columns();
}

std::unique_ptr<AccessTableReader> AccessFile::readTable(const QString &table) const
{
    auto reading = std::make_unique<AccessTableReader::Table>();
    reading->mdb = m_handle->mdb;
    QByteArray name = table.toUtf8();
    reading->def = mdb_read_table_by_name(m_handle->mdb, name.data(), MDB_TABLE);
    if (!reading->def)
        throwDamaged(m_path, QStringLiteral("a tabela \"%1\" não pôde ser lida").arg(table));
    if (!mdb_read_columns(reading->def))
        throwDamaged(m_path, QStringLiteral("as colunas da tabela \"%1\" não puderam ser lidas").arg(table));
    mdb_rewind_table(reading->def);

    auto reader =
        std::unique_ptr<AccessTableReader>(new AccessTableReader(m_path, table, std::move(reading)));
    AccessTableReader::Table &t = *reader->m_table;
    const unsigned int count = t.def->num_cols;
    t.buffers.resize(count);
    t.lengths.assign(count, 0);
    for (unsigned int i = 0; i < count; ++i) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(t.def->columns, i));
        JetColumn column;
        column.name = QString::fromUtf8(col->name);
        column.type = jetType(col->col_type);
        column.size = col->col_size;
        column.autoNumber = col->is_long_auto != 0;
        reader->m_columns.append(column);
        if (isBound(column.type)) {
            t.buffers[i].assign(kBindSize + 1, '\0');
            mdb_bind_column(t.def, static_cast<int>(i + 1), t.buffers[i].data(), &t.lengths[i]);
        }
    }
    return reader;
}

AccessTableReader::AccessTableReader(QString fileName, QString name, std::unique_ptr<Table> table)
    : m_fileName(std::move(fileName))
    , m_name(std::move(name))
    , m_table(std::move(table))
{
}

AccessTableReader::~AccessTableReader() = default;

qint64 AccessTableReader::expectedRows() const
{
    return m_table->def->num_rows;
}

bool AccessTableReader::next(QList<JetValue> &row)
{
    Table &t = *m_table;
    if (!mdb_fetch_row(t.def)) {
        if (m_rowsRead != expectedRows())
            throwDamaged(m_fileName,
                         QStringLiteral("a tabela \"%1\" registra %2 linhas, mas só %3 puderam ser lidas")
                             .arg(m_name)
                             .arg(expectedRows())
                             .arg(m_rowsRead));
        return false;
    }
    ++m_rowsRead;
    const unsigned char *page = t.mdb->pg_buf;
    const int pageSize = static_cast<int>(t.mdb->fmt->pg_size);
    row.resize(m_columns.size());
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(t.def->columns, i));
        const JetType type = m_columns.at(i).type;
        JetValue &value = row[i];
        value = JetValue::null(type);
        if (type == JetType::YesNo) {
            // Jet keeps a yes/no in the row's null mask: a "null" bit is a no.
            value.isNull = false;
            value.integer = col->cur_value_len ? 0 : 1;
            continue;
        }
        if (col->cur_value_len == 0)
            continue;
        if (isBound(type)) {
            const int length = t.lengths[i];
            if (static_cast<size_t>(length) >= kBindSize - 1)
                throwDamaged(m_fileName,
                             QStringLiteral("um texto da coluna \"%1\" da tabela \"%2\" é longo demais")
                                 .arg(m_columns.at(i).name, m_name));
            value.isNull = false;
            value.text = QString::fromUtf8(t.buffers[i].data(), length);
            continue;
        }
        const int start = col->cur_value_start;
        const int length = col->cur_value_len;
        if (start < 0 || start + length > pageSize || length < fixedSize(type))
            throwDamaged(m_fileName, QStringLiteral("uma linha da tabela \"%1\" sai da página").arg(m_name));
        const unsigned char *bytes = page + start;
        value.isNull = false;
        switch (type) {
        case JetType::Byte:
            value.integer = bytes[0];
            break;
        case JetType::Short:
            value.integer = qFromLittleEndian<qint16>(bytes);
            break;
        case JetType::Long:
            value.integer = qFromLittleEndian<qint32>(bytes);
            break;
        case JetType::Currency:
            // Already a count of ten-thousandths: kept as it is, never through a double.
            value.integer = qFromLittleEndian<qint64>(bytes);
            break;
        case JetType::Single: {
            const quint32 bits = qFromLittleEndian<quint32>(bytes);
            float f = 0;
            std::memcpy(&f, &bits, sizeof f);
            value.real = f;
            break;
        }
        case JetType::Double:
        case JetType::DateTime: {
            const quint64 bits = qFromLittleEndian<quint64>(bytes);
            double d = 0;
            std::memcpy(&d, &bits, sizeof d);
            if (type == JetType::Double)
                value.real = d;
            else
                value.dateTime = jetDateTimeFromDays(d);
            break;
        }
        default:
            // OLE objects and unknown kinds are not carried: known as present, not read.
            break;
        }
    }
    return true;
}

} // namespace kelm
