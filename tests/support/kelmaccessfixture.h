#pragma once

// Access files with the previous system's schema, written by the test-only Jet writer, and
// the values the system's database must hold after the migration, worked out from the
// storage rules (money in ten-thousandths, dates as "yyyy-MM-dd HH:mm:ss", yes/no 0/1).

#include "db/knownschema.h"
#include "jetwriter.h"

#include <QDateTime>
#include <QMap>
#include <QStringList>

namespace kelm::test
{

struct KelmAccessFixture {
    QStringList tables; // in writing order
    QMap<QString, QList<JetWriterColumn>> columns;
    QMap<QString, QList<QVariantList>> rows;           // as written to the old file
    QMap<QString, QList<QVariantList>> expectedStored; // rows the new database must hold
    QString orphanCpf;                                 // CPF of an item with no person, when there is one

    void write(const QString &path, const QString &password = QStringLiteral("t71qh8")) const
    {
        JetWriter writer;
        writer.setPassword(password);
        for (const QString &table : tables) {
            writer.addTable(table, columns.value(table));
            for (const QVariantList &row : rows.value(table))
                writer.addRow(table, row);
        }
        writer.write(path);
    }
};

struct KelmFixtureSize {
    int persons = 4;
    int sheets = 2;
    int items = 6; // at most persons * sheets
    int others = 3;
    bool orphan = true;
};

namespace detail
{

inline kelm::JetType jetTypeFor(const QString &table, const kelm::KnownColumn &column)
{
    using kelm::JetType;
    using kelm::StoredKind;
    static const QStringList shorts = {QStringLiteral("numdepend_cadpessoal"),
                                       QStringLiteral("numfalta_itemfolha")};
    if (column.name == QStringLiteral("codregimeservidor_cadpessoal"))
        return JetType::Byte;
    if (shorts.contains(column.name))
        return JetType::Short;
    if (table == QStringLiteral("tbl_folha") && column.name == QStringLiteral("desc_folha"))
        return JetType::Memo;
    switch (column.kind) {
    case StoredKind::Currency:
        return JetType::Currency;
    case StoredKind::YesNo:
        return JetType::YesNo;
    case StoredKind::DateTime:
        return JetType::DateTime;
    case StoredKind::Real:
        return JetType::Double;
    case StoredKind::Integer:
        return JetType::Long;
    case StoredKind::Text:
        break;
    }
    return JetType::Text;
}

inline bool isAutoNumber(const QString &table, const QString &column)
{
    static const QStringList autos = {
        QStringLiteral("tbl_tipodocinss.cod_tipodocinss"), QStringLiteral("tbl_pagador.cod_pagador"),
        QStringLiteral("tbl_projeto.cod_projeto"), QStringLiteral("tbl_pessoalpensao.cod_pessoalpensao"),
        QStringLiteral("tbl_folha.cod_folha")};
    return autos.contains(table + u'.' + column);
}

// The storage rule, written out: what the new database holds for a value of the old file.
inline QVariant stored(const JetWriterColumn &column, const QVariant &value)
{
    using kelm::JetType;
    if (value.isNull())
        return QVariant();
    switch (column.type) {
    case JetType::YesNo:
        return qlonglong(value.toBool() ? 1 : 0);
    case JetType::Byte:
    case JetType::Short:
    case JetType::Long:
    case JetType::Currency:
        return value.toLongLong();
    case JetType::Double:
        return value.toDouble();
    case JetType::DateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return value.toString();
    }
}

} // namespace detail

// Every table and column of the newest old shape (newest = true), or only the tables and
// columns of the first release (newest = false), with generated rows: Latin-1 text, money
// with all four decimals, dates with seconds, auto-numbers with gaps, two users whose
// stored passwords are "admin" and "abcdefgh", and one item whose person does not exist.
inline KelmAccessFixture kelmAccessFixture(bool newest, const KelmFixtureSize &size = {})
{
    using kelm::JetType;
    KelmAccessFixture fixture;
    const QStringList personCpfs = [&] {
        QStringList cpfs;
        for (int p = 0; p < size.persons; ++p)
            cpfs.append(QStringLiteral("%1").arg(10000000000LL + p * 7919LL, 11, 10, QLatin1Char('0')));
        return cpfs;
    }();
    QList<qlonglong> sheetCodes;
    for (int s = 0; s < size.sheets; ++s)
        sheetCodes.append(10 + s * 5);
    fixture.orphanCpf = size.orphan ? QStringLiteral("99999999999") : QString();

    for (const kelm::KnownTable &table : kelm::knownSchema()) {
        if (!newest && !table.base)
            continue;
        QList<JetWriterColumn> columns;
        QList<const kelm::KnownColumn *> known;
        for (const kelm::KnownColumn &column : table.columns) {
            if (!newest && !table.createdColumns.contains(column.name))
                continue;
            columns.append({column.name, detail::jetTypeFor(table.name, column), 255,
                            detail::isAutoNumber(table.name, column.name)});
            known.append(&column);
        }
        int count = size.others;
        if (table.name == QStringLiteral("tbl_cadpessoal"))
            count = size.persons;
        else if (table.name == QStringLiteral("tbl_folha"))
            count = size.sheets;
        else if (table.name == QStringLiteral("tbl_itemfolha"))
            count = size.items + (size.orphan ? 1 : 0);
        else if (table.name == QStringLiteral("tbl_usuario") ||
                 table.name == QStringLiteral("tbl_nivelacesso"))
            count = 2;
        else if (table.name == QStringLiteral("tbl_folhaprojeto"))
            count = qMin(size.others, size.sheets);

        QList<QVariantList> rows;
        QList<QVariantList> expected;
        for (int r = 0; r < count; ++r) {
            QVariantList row;
            for (int c = 0; c < columns.size(); ++c) {
                const JetWriterColumn &column = columns.at(c);
                const QString &name = column.name;
                QVariant value;
                switch (column.type) {
                case JetType::Text:
                case JetType::Memo:
                    value = known.at(c)->key ? QStringLiteral("CHAVE %1 Ç%2").arg(r).arg(c)
                                             : QStringLiteral("Ação %1.%2 ÇÉÍÕÜ à ê").arg(r).arg(c);
                    break;
                case JetType::Byte:
                    value = qlonglong((r * 3 + c) % 250);
                    break;
                case JetType::Short:
                    value = qlonglong(r * 7 - 2 * c);
                    break;
                case JetType::Long:
                    value = column.autoNumber ? qlonglong(10 + r * 5) : qlonglong(r * 1000 + c);
                    break;
                case JetType::Currency:
                    value = qlonglong(123456789LL + r * 10001LL + c);
                    break;
                case JetType::Double:
                    value = 0.5 + r + c / 4.0;
                    break;
                case JetType::DateTime:
                    value = QDateTime(QDate(2010, 1, 1).addDays(r * 31 + c), QTime(c % 24, 17, 37));
                    break;
                case JetType::YesNo:
                    value = (r + c) % 2 == 1;
                    break;
                default:
                    break;
                }
                if (table.name == QStringLiteral("tbl_cadpessoal") &&
                    name == QStringLiteral("cpf_cadpessoal"))
                    value = personCpfs.at(r);
                if (table.name == QStringLiteral("tbl_itemfolha")) {
                    const bool orphanRow = size.orphan && r == count - 1;
                    if (name == QStringLiteral("cod_folha"))
                        value = sheetCodes.at(orphanRow ? 0 : r % size.sheets);
                    if (name == QStringLiteral("cpf_cadpessoal"))
                        value = orphanRow ? fixture.orphanCpf : personCpfs.at(r / size.sheets);
                }
                if (table.name == QStringLiteral("tbl_folhaprojeto")) {
                    if (name == QStringLiteral("cod_folha"))
                        value = sheetCodes.at(r);
                    if (name == QStringLiteral("cod_projeto"))
                        value = qlonglong(10 + r * 5);
                }
                if (table.name == QStringLiteral("tbl_usuario")) {
                    if (name == QStringLiteral("id_usuario"))
                        value = r == 0 ? QStringLiteral("ADMINISTRADOR") : QStringLiteral("MARIA");
                    if (name == QStringLiteral("nivel_nivelacesso"))
                        value = r == 0 ? QStringLiteral("ADMINISTRADOR") : QStringLiteral("USUÁRIO");
                    if (name == QStringLiteral("senha_usuario"))
                        value = r == 0 ? QStringLiteral("o+fkh0jDiMo=")
                                       : QStringLiteral("o+HqikOl76fCg4nuJsOIzw==");
                    if (name == QStringLiteral("bloqueado_usuario"))
                        value = false;
                }
                if (table.name == QStringLiteral("tbl_nivelacesso") &&
                    name == QStringLiteral("nivel_nivelacesso"))
                    value = r == 0 ? QStringLiteral("ADMINISTRADOR") : QStringLiteral("USUÁRIO");
                // A null now and then, in a column that allows it.
                if (!known.at(c)->key && !known.at(c)->notNull && column.type != JetType::YesNo &&
                    (r + c) % 5 == 4 && !name.startsWith(QStringLiteral("cod_")) &&
                    !(table.name == QStringLiteral("tbl_usuario")))
                    value = QVariant();
                row.append(value);
            }
            rows.append(row);
            const bool orphanRow =
                table.name == QStringLiteral("tbl_itemfolha") && size.orphan && r == count - 1;
            if (!orphanRow) {
                QVariantList stored;
                for (int c = 0; c < columns.size(); ++c)
                    stored.append(detail::stored(columns.at(c), row.at(c)));
                expected.append(stored);
            }
        }
        fixture.tables.append(table.name);
        fixture.columns.insert(table.name, columns);
        fixture.rows.insert(table.name, rows);
        fixture.expectedStored.insert(table.name, expected);
    }
    return fixture;
}

} // namespace kelm::test
