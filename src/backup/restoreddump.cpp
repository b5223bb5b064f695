// The rows of a server's backup: pg_restore turns the dump's data entries of the known tables
// into a script, which is read here line by line and never run.
#include "backup/databasecopy.h"
#include "backup/foreignschema.h"
#include "backup/restorebuilder.h"
#include "backup/restoreddata.h"
#include "backup/serverdump.h"
#include "db/knownschema.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace kelm
{

namespace
{

// One line of pg_restore --list: "215; 1259 16390 TABLE public tbl_folha kelm".
struct TocEntry {
    QString line;
    QString kind;   // "TABLE", "TABLE DATA", "TRIGGER", ...
    QString schema; // "-" when none
    QString tag;    // the object's name; "table name" for a trigger or a constraint
};

// The kinds pg_dump writes, those of several words first.
const QStringList &tocKinds()
{
    static const QStringList kinds = [] {
        QStringList k{QStringLiteral("MATERIALIZED VIEW DATA"),
                      QStringLiteral("SEQUENCE OWNED BY"),
                      QStringLiteral("DATABASE PROPERTIES"),
                      QStringLiteral("MATERIALIZED VIEW"),
                      QStringLiteral("PUBLICATION TABLES IN SCHEMA"),
                      QStringLiteral("PUBLICATION TABLE"),
                      QStringLiteral("TEXT SEARCH CONFIGURATION"),
                      QStringLiteral("TEXT SEARCH DICTIONARY"),
                      QStringLiteral("TEXT SEARCH PARSER"),
                      QStringLiteral("TEXT SEARCH TEMPLATE"),
                      QStringLiteral("FOREIGN DATA WRAPPER"),
                      QStringLiteral("PROCEDURAL LANGUAGE"),
                      QStringLiteral("BLOB METADATA"),
                      QStringLiteral("CHECK CONSTRAINT"),
                      QStringLiteral("DEFAULT ACL"),
                      QStringLiteral("EVENT TRIGGER"),
                      QStringLiteral("FK CONSTRAINT"),
                      QStringLiteral("FOREIGN TABLE"),
                      QStringLiteral("INDEX ATTACH"),
                      QStringLiteral("LARGE OBJECT"),
                      QStringLiteral("OPERATOR CLASS"),
                      QStringLiteral("OPERATOR FAMILY"),
                      QStringLiteral("ROW SECURITY"),
                      QStringLiteral("SECURITY LABEL"),
                      QStringLiteral("SEQUENCE SET"),
                      QStringLiteral("SHELL TYPE"),
                      QStringLiteral("TABLE DATA"),
                      QStringLiteral("TABLE ATTACH"),
                      QStringLiteral("USER MAPPING"),
                      QStringLiteral("ACCESS METHOD")};
        return k;
    }();
    return kinds;
}

std::optional<TocEntry> parseTocLine(const QString &line)
{
    static const QRegularExpression head(QStringLiteral("^\\d+;\\s+\\d+\\s+\\d+\\s+(.*)$"));
    const QRegularExpressionMatch match = head.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    QString rest = match.captured(1);
    TocEntry entry;
    entry.line = line;
    for (const QString &kind : tocKinds()) {
        if (rest.startsWith(kind + u' ')) {
            entry.kind = kind;
            break;
        }
    }
    if (entry.kind.isEmpty())
        entry.kind = rest.section(u' ', 0, 0);
    rest = rest.mid(entry.kind.size()).trimmed();
    entry.schema = rest.section(u' ', 0, 0);
    // The owner is the last word; the name (which may hold blanks) lies between.
    const qsizetype owner = rest.lastIndexOf(u' ');
    entry.tag = owner > entry.schema.size()
                    ? rest.mid(entry.schema.size() + 1, owner - entry.schema.size() - 1)
                    : QString();
    return entry;
}

// The known table and column whose identity sequence is `sequence` ("tbl_folha_cod_folha_seq").
const KnownTable *tableOfSequence(const QString &sequence)
{
    const QString name = sequence.toLower();
    for (const KnownTable &table : knownSchema()) {
        const QString prefix = table.name.toLower() + u'_';
        if (!name.startsWith(prefix) || !name.endsWith(QStringLiteral("_seq")))
            continue;
        const QString column = name.mid(prefix.size(), name.size() - prefix.size() - 4);
        if (column == u"rowid" || table.column(column))
            return &table;
    }
    return nullptr;
}

// What the dump holds that the system did not make, in words; empty for the system's own.
QString foreignEntry(const TocEntry &entry)
{
    const QString &kind = entry.kind;
    const QString &tag = entry.tag;
    const QString table = tag.section(u' ', 0, 0);
    const QString second = tag.section(u' ', 1);
    if (kind == u"TABLE")
        return knownTable(tag) ? QString() : QStringLiteral("tabela %1").arg(tag);
    if (kind == u"TABLE DATA" || kind == u"SEQUENCE OWNED BY" || kind == u"SEQUENCE SET")
        return {}; // said with their table or sequence
    if (kind == u"SEQUENCE")
        return tableOfSequence(tag) ? QString() : QStringLiteral("sequência %1").arg(tag);
    if (kind == u"CONSTRAINT" || kind == u"FK CONSTRAINT" || kind == u"CHECK CONSTRAINT")
        return knownTable(table) && ownServerConstraint(table, second)
                   ? QString()
                   : QStringLiteral("restrição %1 (tabela %2)").arg(second, table);
    if (kind == u"INDEX")
        return knownIndexNames().contains(tag.toLower()) ? QString() : QStringLiteral("índice %1").arg(tag);
    if (kind == u"TRIGGER")
        return knownTable(table) &&
                       second.compare(table + QStringLiteral("_numeracao"), Qt::CaseInsensitive) == 0
                   ? QString()
                   : QStringLiteral("gatilho %1 (tabela %2)").arg(second, table);
    if (kind == u"FUNCTION") {
        return ownServerFunction(tag) ? QString() : QStringLiteral("função %1").arg(tag);
    }
    if (kind == u"VIEW")
        return tag.startsWith(QStringLiteral("relatorio_")) ? QString() : QStringLiteral("visão %1").arg(tag);
    if (kind == u"SCHEMA")
        return tag == u"public" ? QString() : QStringLiteral("esquema %1").arg(tag);
    if (kind == u"EXTENSION")
        return tag == u"plpgsql" ? QString() : QStringLiteral("extensão %1").arg(tag);
    if (kind == u"COMMENT")
        return tag == u"SCHEMA public" || tag == u"EXTENSION plpgsql"
                   ? QString()
                   : QStringLiteral("comentário %1").arg(tag);
    if (kind == u"ACL" || kind == u"DEFAULT ACL")
        return tag == u"SCHEMA public" ? QString() : QStringLiteral("permissões de %1").arg(tag);
    if (kind == u"DATABASE" || kind == u"DATABASE PROPERTIES" || kind == u"ENCODING" ||
        kind == u"STDSTRINGS" || kind == u"SEARCHPATH")
        return {};
    return QStringLiteral("%1 %2").arg(kind.toLower(), tag);
}

// A field of COPY's text form: backslash escapes, "\N" for NULL.
QVariant copyField(QByteArrayView raw)
{
    if (raw == "\\N")
        return QVariant();
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw.at(i);
        if (c != '\\' || i + 1 == raw.size()) {
            bytes.append(c);
            continue;
        }
        const char e = raw.at(++i);
        switch (e) {
        case 'b':
            bytes.append('\b');
            break;
        case 'f':
            bytes.append('\f');
            break;
        case 'n':
            bytes.append('\n');
            break;
        case 'r':
            bytes.append('\r');
            break;
        case 't':
            bytes.append('\t');
            break;
        case 'v':
            bytes.append('\v');
            break;
        case 'x': {
            int value = 0;
            int digits = 0;
            while (digits < 2 && i + 1 < raw.size() &&
                   std::isxdigit(static_cast<unsigned char>(raw.at(i + 1)))) {
                value = value * 16 + QByteArray(1, raw.at(++i)).toInt(nullptr, 16);
                ++digits;
            }
            bytes.append(digits > 0 ? char(value) : 'x');
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                int value = e - '0';
                for (int digits = 1;
                     digits < 3 && i + 1 < raw.size() && raw.at(i + 1) >= '0' && raw.at(i + 1) <= '7';
                     ++digits)
                    value = value * 8 + (raw.at(++i) - '0');
                bytes.append(char(value));
            } else {
                bytes.append(e);
            }
        }
    }
    return QString::fromUtf8(bytes);
}

QString unquotedIdentifier(QString name)
{
    name = name.trimmed();
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        return name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return name;
}

// No line of a backup's script is near this long; a longer one is not read into memory.
constexpr qint64 kLongestLine = 64 * 1024 * 1024;

void readScript(const QString &script, RestoreBuilder &builder, const QString &archive)
{
    QFile file(script);
    if (!file.open(QIODevice::ReadOnly))
        throw CopyError(RestoreBuilder::notABackup(archive));
    static const QRegularExpression copy(QStringLiteral("^COPY\\s+(?:(?:\"[^\"]*\"|[^\\s.\"]+)\\.)?(\"[^\"]*"
                                                        "\"|[^\\s.(\"]+)\\s*\\((.*)\\)\\s+FROM\\s+stdin;$"));
    static const QRegularExpression setval(
        QStringLiteral("^SELECT pg_catalog\\.setval\\('(?:[^'.]+\\.)?([^'.]+)', (\\d+), (true|false)\\);$"));
    bool inRows = false;
    bool keep = false;
    qsizetype columns = 0;
    QVariantList values;
    while (!file.atEnd()) {
        QByteArray line = file.readLine(kLongestLine);
        if (!line.endsWith('\n') && !file.atEnd())
            throw CopyError(RestoreBuilder::notABackup(archive));
        if (line.endsWith('\n'))
            line.chop(1);
        if (inRows) {
            if (line == "\\.") {
                inRows = false;
                continue;
            }
            if (!keep)
                continue;
            values.clear();
            for (const QByteArray &field : line.split('\t'))
                values.append(copyField(field));
            if (values.size() != columns)
                throw CopyError(RestoreBuilder::notABackup(archive));
            builder.addRow(values);
            continue;
        }
        const QString text = QString::fromUtf8(line);
        if (const QRegularExpressionMatch m = copy.match(text); m.hasMatch()) {
            QStringList names;
            for (const QString &name : m.captured(2).split(u','))
                names.append(unquotedIdentifier(name));
            columns = names.size();
            keep = builder.beginTable(unquotedIdentifier(m.captured(1)), names);
            inRows = true;
        } else if (const QRegularExpressionMatch m = setval.match(text); m.hasMatch()) {
            if (const KnownTable *table = tableOfSequence(m.captured(1)))
                builder.keepCounter(table->name,
                                    m.captured(2).toLongLong() - (m.captured(3) == u"true" ? 0 : 1));
        }
    }
    if (inRows)
        throw CopyError(RestoreBuilder::notABackup(archive));
}

} // namespace

QStringList rebuildFromServerDump(const QString &dump, const QString &target, const QString &workFolder,
                                  const QString &archive)
{
    QString contents;
    try {
        contents = serverDumpContents(dump);
    } catch (const ServerDumpError &) {
        throw CopyError(RestoreBuilder::notABackup(archive));
    }
    RestoreBuilder builder(target, archive);
    // Only the data of the known tables and their numbering are taken from the dump.
    QByteArray wanted;
    for (const QString &line : contents.split(u'\n')) {
        const std::optional<TocEntry> entry = parseTocLine(line);
        if (!entry)
            continue;
        const QString foreign = foreignEntry(*entry);
        if (!foreign.isEmpty())
            builder.ignore(foreign);
        else if ((entry->kind == u"TABLE DATA" && knownTable(entry->tag)) ||
                 (entry->kind == u"SEQUENCE SET" && tableOfSequence(entry->tag)))
            wanted += line.toUtf8() + '\n';
    }
    const QString list = QDir(workFolder).filePath(QStringLiteral("lista.txt"));
    const QString script = QDir(workFolder).filePath(QStringLiteral("dados.sql"));
    {
        QFile out(list);
        if (!out.open(QIODevice::WriteOnly) || out.write(wanted) != wanted.size() || !out.flush())
            throw CopyError(QStringLiteral("Não foi possível gravar \"%1\" (%2); nada foi alterado.")
                                .arg(QDir::toNativeSeparators(list), out.errorString()));
    }
    try {
        writeServerDumpScript(dump, list, script);
        readScript(script, builder, archive);
    } catch (const ServerDumpError &) {
        QFile::remove(script);
        throw CopyError(RestoreBuilder::notABackup(archive));
    } catch (...) {
        QFile::remove(script);
        throw;
    }
    QFile::remove(script);
    return builder.finish();
}

} // namespace kelm
