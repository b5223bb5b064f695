#pragma once

#include "migration/jetvalue.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace kelm
{

class AccessTableReader;

// An Access (Jet) file opened read-only through mdbtools. The file's bytes are never
// written: mdbtools opens it for reading only, and nothing here asks for more.
class AccessFile
{
public:
    // The database password is checked against the file's own, when it has one. A file
    // that is not Access, is damaged or has encoded pages raises AccessFileError.
    static std::unique_ptr<AccessFile> open(const QString &path, const QString &password);
    ~AccessFile();
    AccessFile(const AccessFile &) = delete;
    AccessFile &operator=(const AccessFile &) = delete;

    const QString &path() const { return m_path; }
    int jetVersion() const { return m_jetVersion; }

    // The user tables, in the order the file lists them (system tables left out).
    QStringList tableNames() const;
    QList<JetColumn> columns(const QString &table) const;
    std::unique_ptr<AccessTableReader> readTable(const QString &table) const;

private:
    struct Handle;
    AccessFile(QString path, int jetVersion, std::unique_ptr<Handle> handle);

    QString m_path;
    int m_jetVersion;
    std::unique_ptr<Handle> m_handle;
};

// Reads the rows of one table, in storage order.
class AccessTableReader
{
public:
    ~AccessTableReader();
    AccessTableReader(const AccessTableReader &) = delete;
    AccessTableReader &operator=(const AccessTableReader &) = delete;

    const QString &tableName() const { return m_name; }
    const QList<JetColumn> &columns() const { return m_columns; }
    // The number of rows the table's definition records.
    qint64 expectedRows() const;

    // Fills `row` with the next row and returns true; false after the last one. Raises
    // AccessFileError when the rows end before the count the table records (a damaged or
    // cut file) or a value cannot be read.
    bool next(QList<JetValue> &row);

private:
    friend class AccessFile;
    struct Table;
    AccessTableReader(QString fileName, QString name, std::unique_ptr<Table> table);

    QString m_fileName;
    QString m_name;
    QList<JetColumn> m_columns;
    std::unique_ptr<Table> m_table;
    qint64 m_rowsRead = 0;
};

} // namespace kelm
