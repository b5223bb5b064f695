#include "migration/migrationreport.h"

#include <QDir>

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
    }
    if (!upgradeChanges.isEmpty()) {
        lines << QString() << QStringLiteral("Atualização do banco:");
        for (const QString &change : upgradeChanges)
            lines << QStringLiteral("  %1").arg(change);
    }
    return lines.join(u'\n') + u'\n';
}

} // namespace kelm
