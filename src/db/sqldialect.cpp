/*
 * Rewrites the few SQL pieces that differ between SQLite and PostgreSQL, choosing the engine once
 * per SqlDialect from the connection's driver name. Data modules ask for fragments (caseless
 * comparison and ordering, insert-or-ignore and insert-or-replace, returned keys) and splice them
 * into their own SQL text, while execDdl turns SQLite table DDL into PostgreSQL DDL. On PostgreSQL
 * createPostgresSupport must run before these are used, because the fragments call kelm_ci and the
 * translated DDL attaches triggers that call kelm_sync_identity.
 */
#include "db/sqldialect.h"

#include "db/schema.h"
#include "db/sqlquery.h"

#include <QRegularExpression>
#include <QSqlDriver>

namespace kelm
{

namespace
{

// Compared with QSqlDatabase::driverName(); any other driver takes the SQLite branches.
const QString postgresDriver = QStringLiteral("QPSQL");

// Tables whose rows the data modules address by SQLite's rowid: on PostgreSQL they carry a
// column of that name, numbered in insertion order as SQLite numbers them.
bool addressedByRowid(const QString &table)
{
    static const QStringList tables{QStringLiteral("tbl_funcao"), QStringLiteral("tbl_recebextinss"),
                                    QStringLiteral("tbl_setor"), QStringLiteral("tbl_ini"),
                                    QStringLiteral("tbl_audit")};
    // Matched ignoring case, since execDdl passes the table name exactly as the CREATE TABLE
    // statement writes it.
    return tables.contains(table, Qt::CaseInsensitive);
}

// The characters KELM_CI folds (QChar::toCaseFolded) from U+0041 to U+017F — the Latin
// letters the system's texts use — as the two arguments of PostgreSQL's translate().
std::pair<QString, QString> foldingTable()
{
    // Example: U+0041 'A' yields the pair A→a and U+00C9 'É' yields É→é, while lower-case letters
    // fold to themselves and are left out.
    QString from;
    QString to;
    for (char32_t c = 0x41; c <= 0x17F; ++c) {
        const char32_t folded = QChar::toCaseFolded(c);
        // Only foldings that fit in one UTF-16 unit are kept, so from and to stay the same length
        // and translate() pairs them position by position.
        if (folded != c && folded <= 0xFFFF) {
            from.append(QChar(char16_t(c)));
            to.append(QChar(char16_t(folded)));
        }
    }
    return {from, to};
}

QString quoted(const QString &text)
{
    // Turns text into an SQL string literal by doubling each single quote, e.g. O'X becomes
    // 'O''X'; used to embed the folding table in the function body.
    QString escaped = text;
    escaped.replace(u'\'', QStringLiteral("''"));
    return u'\'' + escaped + u'\'';
}

} // namespace

SqlDialect::SqlDialect(const QSqlDatabase &db)
    : m_db(db)
    , m_postgres(isPostgres(db))
{
}

bool SqlDialect::isPostgres(const QSqlDatabase &db)
{
    // An invalid connection counts as SQLite.
    return db.isValid() && db.driverName() == postgresDriver;
}

QString SqlDialect::equalsCaseless(const QString &left, const QString &right) const
{
    // Example: equalsCaseless("nome", ":p") gives kelm_ci(nome) = kelm_ci(:p) on PostgreSQL and
    // nome = :p COLLATE KELM_CI on SQLite; both arguments are spliced in as SQL, not quoted.
    if (m_postgres)
        return QStringLiteral("kelm_ci(%1) = kelm_ci(%2)").arg(left, right);
    return QStringLiteral("%1 = %2 COLLATE KELM_CI").arg(left, right);
}

QString SqlDialect::orderCaseless(const QString &expression) const
{
    // The folded key is computed once per row and compared by code point on both engines.
    if (m_postgres)
        return QStringLiteral("kelm_ci(%1) COLLATE \"C\"").arg(expression);
    return QStringLiteral("kelm_ci(%1)").arg(expression);
}

QString SqlDialect::insertOrIgnore(const QString &insert) const
{
    if (m_postgres)
        return insert + QStringLiteral(" ON CONFLICT DO NOTHING");
    // On SQLite only a leading INSERT INTO is rewritten, so text that does not begin with it
    // passes through unchanged; on PostgreSQL, ON CONFLICT DO NOTHING without a target skips a
    // clash on any unique constraint.
    QString sql = insert;
    return sql.replace(
        QRegularExpression(QStringLiteral("^\\s*INSERT\\s+INTO"), QRegularExpression::CaseInsensitiveOption),
        QStringLiteral("INSERT OR IGNORE INTO"));
}

QString SqlDialect::insertOrReplace(const QString &insert, const QStringList &keys,
                                    const QStringList &columns) const
{
    if (m_postgres) {
        // Example: keys (cod_folha, cpf_cadpessoal) with columns (cod_folha, cpf_cadpessoal,
        // salliq_itemfolha) give ON CONFLICT (cod_folha, cpf_cadpessoal) DO UPDATE SET
        // salliq_itemfolha = EXCLUDED.salliq_itemfolha, because key columns are left out of the
        // SET list.
        QStringList assignments;
        for (const QString &column : columns)
            if (!keys.contains(column, Qt::CaseInsensitive))
                assignments.append(QStringLiteral("%1 = EXCLUDED.%1").arg(column));
        return insert + QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET %2")
                            .arg(keys.join(QStringLiteral(", ")), assignments.join(QStringLiteral(", ")));
    }
    // SQLite ignores keys and columns: INSERT OR REPLACE deletes the conflicting row and inserts
    // the new one, while PostgreSQL updates the existing row in place.
    QString sql = insert;
    return sql.replace(
        QRegularExpression(QStringLiteral("^\\s*INSERT\\s+INTO"), QRegularExpression::CaseInsensitiveOption),
        QStringLiteral("INSERT OR REPLACE INTO"));
}

QString SqlDialect::returning(const QString &column) const
{
    return m_postgres ? QStringLiteral(" RETURNING ") + column : QString();
}

QVariant SqlDialect::insertedId(SqlQuery &query) const
{
    if (!m_postgres)
        return query.lastInsertId();
    // RETURNING makes the insert yield one row whose first column is the key, and an insert that
    // returned no row gives an invalid QVariant; finish() releases the result set before the query
    // is reused.
    const QVariant id = query.next() ? query.value(0) : QVariant();
    query.finish();
    return id;
}

void SqlDialect::execDdl(const QString &sqliteDdl) const
{
    static const QRegularExpression definition(QStringLiteral("^\\s*(CREATE|ALTER)\\s"),
                                               QRegularExpression::CaseInsensitiveOption);
    // On SQLite everything runs as written, and so does anything on PostgreSQL that does not begin
    // with CREATE or ALTER.
    if (!m_postgres || !definition.match(sqliteDdl).hasMatch()) {
        execSql(m_db, sqliteDdl);
        return;
    }
    QString sql = sqliteDdl;
    QStringList followUps;
    static const QRegularExpression createTable(
        QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch created = createTable.match(sql);
    // Empty for CREATE INDEX and for ALTER, which then get neither a trigger name nor a rowid
    // column.
    const QString table = created.hasMatch() ? created.captured(1) : QString();

    static const QRegularExpression autoincrement(
        QStringLiteral("(\\w+)\\s+INTEGER\\s+PRIMARY\\s+KEY\\s+AUTOINCREMENT"),
        QRegularExpression::CaseInsensitiveOption);
    // This replacement comes before the INTEGER rewrite below, which would otherwise turn the word
    // into bigint and stop this pattern from matching; only the first AUTOINCREMENT column is
    // handled.
    const QRegularExpressionMatch key = autoincrement.match(sql);
    // Example: tbl_projeto gets cod_projeto bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    // plus a follow-up trigger, tbl_projeto_numeracao, that calls
    // kelm_sync_identity('cod_projeto').
    if (key.hasMatch()) {
        // Explicit keys (seed rows, copies) move the numbering on, as SQLite's AUTOINCREMENT does.
        followUps.append(
            QStringLiteral("CREATE TRIGGER %1_numeracao AFTER INSERT OR UPDATE ON %1 FOR EACH ROW "
                           "EXECUTE FUNCTION kelm_sync_identity('%2')")
                .arg(table, key.captured(1).toLower()));
        sql.replace(key.capturedStart(), key.capturedLength(),
                    key.captured(1) + QStringLiteral(" bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
    }
    static const QRegularExpression integer(QStringLiteral("\\bINTEGER\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression real(QStringLiteral("\\bREAL\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression text(QStringLiteral("\\bTEXT\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    sql.replace(integer, QStringLiteral("bigint"));
    // Byte order, as SQLite's BINARY: ORDER BY and comparisons agree on both engines.
    sql.replace(text, QStringLiteral("text COLLATE \"C\""));
    sql.replace(real, QStringLiteral("double precision"));
    if (!table.isEmpty() && addressedByRowid(table)) {
        // The last ')' closes the column list, so the new column goes in last; tbl_setor, for
        // example, ends with ..., rowid bigint GENERATED BY DEFAULT AS IDENTITY).
        const qsizetype close = sql.lastIndexOf(u')');
        sql.insert(close, QStringLiteral(", rowid bigint GENERATED BY DEFAULT AS IDENTITY"));
    }
    execSql(m_db, sql);
    // The triggers run after the CREATE TABLE because a trigger needs its table to exist.
    for (const QString &statement : followUps)
        execSql(m_db, statement);
}

bool SqlDialect::tableExists(const QString &table) const
{
    // PostgreSQL stores unquoted names in lower case, hence lower(:n); only the current schema is
    // searched.
    const QString sql =
        m_postgres ? QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE "
                                    "table_schema = current_schema() AND table_name = lower(:n)")
                   : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = :n");
    return SqlQuery(m_db, sql).bind(QStringLiteral("n"), table).scalar().toInt() > 0;
}

QString SqlDialect::fieldNameAsWritten(const QString &name, const QString &sql) const
{
    // SQLite returns names as written, and a name that already has a capital letter is returned
    // unchanged.
    if (!m_postgres || name != name.toLower())
        return name;
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    // The first identifier in sql equal to name ignoring case wins: descinssdevolvido with sql
    // containing AS descInssDevolvido gives descInssDevolvido. When sql has no such word, the
    // schema's spelling from declaredColumnName is used.
    for (auto it = word.globalMatch(sql); it.hasNext();) {
        const QString written = it.next().captured();
        if (written.compare(name, Qt::CaseInsensitive) == 0)
            return written;
    }
    return declaredColumnName(name);
}

QString SqlDialect::nowText() const
{
    const QString sql = m_postgres
                            ? QStringLiteral("SELECT to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS')")
                            : QStringLiteral("SELECT strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')");
    // On SQLite the clock is that of the machine running this process, since the engine runs
    // inside it.
    return SqlQuery(m_db, sql).scalar().toString();
}

void createPostgresSupport(const QSqlDatabase &db)
{
    // CREATE OR REPLACE lets this run again on a database that already has both functions.
    const auto [from, to] = foldingTable();
    // The same folding as SQLite's KELM_CI, so searches and orderings agree on both engines.
    execSql(db, QStringLiteral("CREATE OR REPLACE FUNCTION kelm_ci(texto text) RETURNS text LANGUAGE sql "
                               "IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT translate(texto, %1, %2) $$")
                    .arg(quoted(from), quoted(to)));
    // The trigger function gets the key column's name as its trigger argument, reads that column
    // from the new row, and raises the column's sequence to that value when it is larger; a
    // sequence never used counts as 0. The NULL it returns is ignored, since AFTER row triggers
    // discard their result.
    execSql(db, QStringLiteral(
                    "CREATE OR REPLACE FUNCTION kelm_sync_identity() RETURNS trigger LANGUAGE plpgsql AS $$\n"
                    "DECLARE\n"
                    "  sequencia regclass := pg_get_serial_sequence(TG_TABLE_NAME, TG_ARGV[0])::regclass;\n"
                    "  valor bigint := (to_jsonb(NEW) ->> TG_ARGV[0])::bigint;\n"
                    "BEGIN\n"
                    "  IF valor IS NOT NULL AND valor > coalesce(pg_sequence_last_value(sequencia), 0) THEN\n"
                    "    PERFORM setval(sequencia, valor);\n"
                    "  END IF;\n"
                    "  RETURN NULL;\n"
                    "END $$"));
}

} // namespace kelm
