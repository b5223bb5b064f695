#include "migration/migrationreport.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace kelm
{

QString MigrationReport::toText() const
{
    QStringList lines;
    lines << QStringLiteral("Migração do banco de dados do sistema anterior")
          << QStringLiteral("Origem: %1").arg(QDir::toNativeSeparators(source))
          << QStringLiteral("Destino: %1").arg(QDir::toNativeSeparators(target)) << QString()
          << QStringLiteral("%1 %2 %3")
                 .arg(QStringLiteral("Tabela"), -28)
                 .arg(QStringLiteral("Lidas"), 10)
                 .arg(QStringLiteral("Gravadas"), 10);
    qint64 read = 0;
    qint64 written = 0;
    for (const MigratedTable &table : tables) {
        lines << QStringLiteral("%1 %2 %3")
                     .arg(table.name, -28)
                     .arg(table.rowsRead, 10)
                     .arg(table.rowsWritten, 10);
        read += table.rowsRead;
        written += table.rowsWritten;
    }
    lines << QStringLiteral("%1 %2 %3").arg(QStringLiteral("Total"), -28).arg(read, 10).arg(written, 10);

    if (!missingTables.isEmpty())
        lines << QString()
              << QStringLiteral(
                     "Tabelas que o arquivo antigo não tem (criadas vazias ou pela atualização): %1")
                     .arg(missingTables.join(QStringLiteral(", ")));
    if (!ignoredTables.isEmpty())
        lines << QString()
              << QStringLiteral("Tabelas do arquivo antigo que o sistema não usa (não trazidas): %1")
                     .arg(ignoredTables.join(QStringLiteral(", ")));
    for (const MigratedTable &table : tables)
        if (!table.ignoredColumns.isEmpty())
            lines << QStringLiteral("Colunas de %1 que o sistema não usa (não trazidas): %2")
                         .arg(table.name, table.ignoredColumns.join(QStringLiteral(", ")));

    lines << QString();
    if (refusedRows.isEmpty()) {
        lines << QStringLiteral("Todas as linhas lidas foram gravadas.");
    } else {
        lines << QStringLiteral("Linhas que não puderam ser trazidas: %1").arg(refusedRows.size());
        for (const RefusedRow &row : refusedRows)
            lines << QStringLiteral("  %1, linha %2 (%3): %4")
                         .arg(row.table)
                         .arg(row.rowNumber)
                         .arg(row.key, row.reason);
        lines << QStringLiteral("Cada uma delas, inteira (todas as colunas como estavam no arquivo antigo), "
                                "está no histórico do novo banco (usuário %1)%2.")
                     .arg(MigrationHistoryUser,
                          refusedRowsFile.isEmpty()
                              ? QString()
                              : QStringLiteral(" e em \"%1\"").arg(QDir::toNativeSeparators(refusedRowsFile)));
    }
    if (!upgradeChanges.isEmpty()) {
        lines << QString() << QStringLiteral("Atualização do banco:");
        for (const QString &change : upgradeChanges)
            lines << QStringLiteral("  %1").arg(change);
    }
    return lines.join(u'\n') + u'\n';
}

namespace
{

QString csvField(const QString &text)
{
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// A column and its value in an event: the value quoted (quotes doubled), a null one bare, so
// that an empty text and an empty column stay apart.
QString eventField(const QString &column, const QString &value)
{
    if (value.isNull())
        return column + u'=';
    QString quoted = value;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return column + QStringLiteral("=\"") + quoted + u'"';
}

// `text` in events of at most HistoryEventWidth characters, each starting with `prefix` and
// its number "(k/n) ".
QStringList numberedEvents(const QString &prefix, const QString &text)
{
    // Room for "(999/999) "; a longer row still fits, only with more events.
    const qsizetype room = qMax<qsizetype>(20, HistoryEventWidth - prefix.size() - 10);
    QStringList parts;
    for (qsizetype at = 0; at < text.size(); at += room)
        parts.append(text.mid(at, room));
    QStringList events;
    for (int i = 0; i < parts.size(); ++i)
        events.append(QStringLiteral("%1(%2/%3) %4")
                          .arg(prefix, QString::number(i + 1), QString::number(parts.size()), parts.at(i)));
    return events;
}

} // namespace

QByteArray MigrationReport::refusedRowsCsv() const
{
    QString text = QStringLiteral("tabela;linha;motivo;coluna;valor\r\n");
    for (const RefusedRow &row : refusedRows) {
        for (int i = 0; i < row.columns.size(); ++i)
            text += QStringList{csvField(row.table), QString::number(row.rowNumber), csvField(row.reason),
                                csvField(row.columns.at(i)), csvField(row.values.value(i))}
                        .join(u';') +
                    QStringLiteral("\r\n");
    }
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

QStringList MigrationReport::historyEvents() const
{
    qint64 read = 0;
    qint64 written = 0;
    for (const MigratedTable &table : tables) {
        read += table.rowsRead;
        written += table.rowsWritten;
    }
    QStringList events{QStringLiteral("Migração do sistema anterior (%1): %2 linhas lidas, %3 gravadas, %4 recusadas;")
                           .arg(QFileInfo(source).fileName(), QString::number(read), QString::number(written),
                                QString::number(refusedRows.size()))
                           .left(HistoryEventWidth)};
    for (const RefusedRow &row : refusedRows) {
        QStringList fields;
        for (int i = 0; i < row.columns.size(); ++i)
            fields.append(eventField(row.columns.at(i), row.values.value(i)));
        events += numberedEvents(QStringLiteral("Migração, %1 linha %2 recusada ").arg(row.table).arg(row.rowNumber),
                                 QStringLiteral("motivo: %1; %2").arg(row.reason, fields.join(QStringLiteral("; "))));
    }
    return events;
}

bool writeOwnerOnlyFile(const QString &file, const QByteArray &bytes)
{
    QSaveFile out(file);
    return out.open(QIODevice::WriteOnly) &&
           out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
           out.write(bytes) == bytes.size() && out.commit();
}

} // namespace kelm
