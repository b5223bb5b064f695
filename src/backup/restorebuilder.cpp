#include "backup/restorebuilder.h"

#include "backup/databasecopy.h"
#include "db/schema.h"
#include "db/upgrade.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <algorithm>

namespace kelm
{

namespace
{

QString quoted(const QString &identifier)
{
    return u'"' + QString(identifier).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

QString RestoreBuilder::notABackup(const QString &archive)
{
    return QStringLiteral("O arquivo \"%1\" não é uma cópia de segurança do KELM; nada foi alterado.")
        .arg(QDir::toNativeSeparators(archive));
}

QString RestoreBuilder::damaged(const QString &archive)
{
    return QStringLiteral("O banco de dados dentro da cópia de segurança \"%1\" está danificado; nada foi "
                          "alterado. Restaure a cópia de segurança de outro dia.")
        .arg(QDir::toNativeSeparators(archive));
}

RestoreBuilder::RestoreBuilder(const QString &target, const QString &archive)
    : m_target(target)
    , m_archive(archive)
{
    QFile::remove(target);
    {
        QFile empty(target);
        if (!empty.open(QIODevice::WriteOnly) ||
            !empty.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw CopyError(QStringLiteral("Não foi possível criar o arquivo \"%1\" (%2); nada foi alterado.")
                                .arg(QDir::toNativeSeparators(target), empty.errorString()));
    }
    try {
        m_connection = std::make_unique<FileConnection>(target);
        m_transaction.emplace(m_connection->db());
        createBaseSchema(m_connection->db());
    } catch (...) {
        m_transaction.reset();
        m_connection.reset();
        QFile::remove(target);
        throw;
    }
}

RestoreBuilder::~RestoreBuilder()
{
    m_insert = QSqlQuery();
    m_transaction.reset();
    m_connection.reset();
    if (!m_finished)
        QFile::remove(m_target);
}

void RestoreBuilder::ignore(const QString &what)
{
    if (!m_ignored.contains(what))
        m_ignored.append(what);
}

bool RestoreBuilder::beginTable(const QString &table, const QStringList &columns)
{
    m_insert = QSqlQuery();
    m_table = knownTable(table);
    if (!m_table) {
        ignore(QStringLiteral("tabela %1").arg(table));
        return false;
    }
    // The same table twice (two schemas of a dump) would mix two databases' rows.
    if (m_given.contains(m_table))
        throw CopyError(notABackup(m_archive));
    m_given.insert(m_table);

    ShapeTable shape{m_table, {}};
    QStringList names;
    m_positions.clear();
    for (const QString &name : columns) {
        const KnownColumn *column = m_table->column(name);
        const bool rowid = !column && name.compare(u"rowid", Qt::CaseInsensitive) == 0;
        const QString target = column ? column->name : QStringLiteral("rowid");
        if ((!column && !rowid) || names.contains(target, Qt::CaseInsensitive)) {
            ignore(QStringLiteral("coluna %1.%2").arg(m_table->name, name));
            m_positions.append(-1);
            continue;
        }
        if (column)
            shape.columns.append(column);
        m_positions.append(int(names.size()));
        names.append(target);
    }
    const QSqlDatabase db = m_connection->db();
    try {
        addShapeTable(db, shape);
    } catch (const KelmError &error) {
        throw CopyError(error.message() + QStringLiteral(" Nada foi alterado."));
    }
    QStringList marks;
    QStringList quotedNames;
    for (const QString &name : std::as_const(names)) {
        quotedNames.append(quoted(name));
        marks.append(QStringLiteral("?"));
    }
    m_insert = QSqlQuery(db);
    if (!m_insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(quoted(m_table->name), quotedNames.join(QStringLiteral(", ")),
                                   marks.join(QStringLiteral(", ")))))
        throw CopyError(describeSqlError(m_insert.lastError(), db) + QStringLiteral(" Nada foi alterado."));
    return true;
}

void RestoreBuilder::addRow(const QVariantList &values)
{
    if (!m_table || values.size() != m_positions.size())
        throw CopyError(notABackup(m_archive));
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (m_positions.at(i) >= 0)
            m_insert.bindValue(m_positions.at(i), values.at(i));
    }
    if (!m_insert.exec())
        throw CopyError(QStringLiteral("A cópia de segurança \"%1\" tem na tabela %2 uma linha que o KELM "
                                       "recusa (%3); nada foi alterado.")
                            .arg(QDir::toNativeSeparators(m_archive), m_table->name,
                                 describeSqlError(m_insert.lastError(), m_connection->db())));
}

void RestoreBuilder::keepCounter(const QString &table, qint64 last)
{
    const KnownTable *known = knownTable(table);
    if (known && known->createSql.contains(QStringLiteral("AUTOINCREMENT"), Qt::CaseInsensitive))
        m_counters.append({known->name, last});
}

QStringList RestoreBuilder::finish()
{
    try {
        return complete();
    } catch (const CopyError &) {
        throw;
    } catch (const KelmError &error) {
        throw CopyError(error.message() + QStringLiteral(" Nada foi alterado."));
    }
}

QStringList RestoreBuilder::complete()
{
    m_insert = QSqlQuery();
    const QSqlDatabase db = m_connection->db();
    for (const QString &base : baseTableNames()) {
        if (!m_given.contains(knownTable(base)))
            throw CopyError(notABackup(m_archive));
    }
    // The counters as the backup kept them, in its order, none below a number the rows use.
    QList<std::pair<QString, qint64>> counters;
    {
        SqlQuery current(db, QStringLiteral("SELECT name, seq FROM sqlite_sequence ORDER BY rowid"));
        current.exec();
        while (current.next())
            counters.append({current.value(0).toString(), current.value(1).toLongLong()});
    }
    QList<std::pair<QString, qint64>> ordered;
    for (const auto &[table, last] : std::as_const(m_counters)) {
        qint64 value = last;
        for (auto it = counters.begin(); it != counters.end(); ++it) {
            if (it->first == table) {
                value = std::max(value, it->second);
                counters.erase(it);
                break;
            }
        }
        if (std::none_of(ordered.cbegin(), ordered.cend(),
                         [&](const auto &kept) { return kept.first == table; }))
            ordered.append({table, value});
    }
    ordered.append(counters);
    execSql(db, QStringLiteral("DELETE FROM sqlite_sequence"));
    for (const auto &[table, value] : std::as_const(ordered))
        SqlQuery(db, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (:t, :v)"))
            .bind({{QStringLiteral("t"), table}, {QStringLiteral("v"), value}})
            .exec();
    m_transaction->commit();
    m_transaction.reset();
    // A backup of an older version gets the tables, columns and rows this version has.
    upgradeDatabase(db);
    m_connection.reset();
    m_finished = true;
    return m_ignored;
}

} // namespace kelm
