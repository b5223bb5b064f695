#pragma once

// A small writer of Access (Jet 4) files, for test fixtures only: the system itself never
// writes Access. It writes what Access would need to read the tables back with their
// types and values: the database header (with its password), the MSysObjects catalog,
// one table definition per table, data pages and usage maps. No indexes, no
// relationships, memo values kept inside the row, one page of table definition per table.

#include "migration/jetvalue.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace kelm::test
{

struct JetWriterColumn {
    QString name;
    kelm::JetType type;
    int maxChars = 0; // text: the declared length in characters
    bool autoNumber = false;
};

class JetWriter
{
public:
    void setPassword(const QString &password) { m_password = password; }

    // Values per column: a null QVariant for null; bool for yes/no; whole numbers (and
    // currency as ten-thousandths) as qlonglong; double; QDateTime for date-time (taken as
    // written, no time zone); QString for text and memo.
    void addTable(const QString &name, const QList<JetWriterColumn> &columns);
    void addRow(const QString &table, const QVariantList &values);

    // Raises std::runtime_error when a table does not fit this writer's limits.
    void write(const QString &path) const;

private:
    struct Table {
        QString name;
        QList<JetWriterColumn> columns;
        QList<QVariantList> rows;
    };
    QString m_password;
    QList<Table> m_tables;

    friend struct JetLayout;
};

} // namespace kelm::test
