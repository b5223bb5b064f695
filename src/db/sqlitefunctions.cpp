#include "db/sqlitefunctions.h"

#include "db/dberror.h"

#include <QSqlDriver>
#include <QVariant>
#include <algorithm>
#include <sqlite3.h>

namespace kelm
{

namespace
{

QString fold(const QString &text)
{
    return text.toCaseFolded();
}

// Plain ASCII text (nearly every name and code) compares byte by byte, letters folded to
// lower case as toCaseFolded() does, without building two texts per comparison; sorting a
// large list calls this for every pair. Anything else goes through the folded texts.
int compareCI(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    const auto *bytesA = static_cast<const unsigned char *>(a);
    const auto *bytesB = static_cast<const unsigned char *>(b);
    const auto folded = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : int(c); };
    const int common = std::min(lengthA, lengthB);
    int i = 0;
    for (; i < common && bytesA[i] < 0x80 && bytesB[i] < 0x80; ++i) {
        if (const int difference = folded(bytesA[i]) - folded(bytesB[i]); difference != 0)
            return difference;
    }
    // Folding maps each character to one, so when one text is an ASCII start of the other,
    // the shorter sorts first.
    if (i == common)
        return lengthA - lengthB;
    const QString left = QString::fromUtf8(static_cast<const char *>(a), lengthA);
    const QString right = QString::fromUtf8(static_cast<const char *>(b), lengthB);
    return QString::compare(fold(left), fold(right), Qt::CaseSensitive);
}

// kelm_ci(text): the text folded as KELM_CI folds it. Sorting by it lets SQLite fold each
// row once into its sort record and compare the keys by their bytes, instead of calling the
// collation for every pair; UTF-8 byte order is code-point order, as on the server.
void foldedKeyFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *bytes = sqlite3_value_text(argv[0]);
    const int length = sqlite3_value_bytes(argv[0]);
    if (std::all_of(bytes, bytes + length, [](unsigned char c) { return c < 0x80; })) {
        QByteArray lower(reinterpret_cast<const char *>(bytes), length);
        for (char &c : lower) {
            if (c >= 'A' && c <= 'Z')
                c = char(c + ('a' - 'A'));
        }
        sqlite3_result_text(context, lower.constData(), int(lower.size()), SQLITE_TRANSIENT);
        return;
    }
    const QByteArray folded = fold(QString::fromUtf8(reinterpret_cast<const char *>(bytes), length)).toUtf8();
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

QString argumentText(sqlite3_value *value)
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return bytes ? QString::fromUtf8(bytes, sqlite3_value_bytes(value)) : QString();
}

void likeFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    QChar escape;
    if (argc == 3) {
        const QString escapeText = argumentText(argv[2]);
        if (escapeText.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = escapeText.at(0);
    }
    // like(X, Y) implements "Y LIKE X": the pattern comes first.
    sqlite3_result_int(context,
                       likeIgnoringCase(argumentText(argv[0]), argumentText(argv[1]), escape) ? 1 : 0);
}

bool likeFrom(const QString &pattern, qsizetype p, const QString &text, qsizetype t, QChar escape)
{
    while (p < pattern.size()) {
        const QChar c = pattern.at(p);
        if (!escape.isNull() && c == escape && p + 1 < pattern.size()) {
            if (t >= text.size() || text.at(t) != pattern.at(p + 1))
                return false;
            p += 2;
            ++t;
        } else if (c == u'%') {
            while (p < pattern.size() && pattern.at(p) == u'%')
                ++p;
            if (p == pattern.size())
                return true;
            for (qsizetype start = t; start <= text.size(); ++start) {
                if (likeFrom(pattern, p, text, start, escape))
                    return true;
            }
            return false;
        } else if (c == u'_') {
            if (t >= text.size())
                return false;
            ++p;
            ++t;
        } else {
            if (t >= text.size() || text.at(t) != c)
                return false;
            ++p;
            ++t;
        }
    }
    return t == text.size();
}

} // namespace

bool equalsIgnoringCase(const QString &a, const QString &b)
{
    return fold(a) == fold(b);
}

bool likeIgnoringCase(const QString &pattern, const QString &text, QChar escape)
{
    return likeFrom(fold(pattern), 0, fold(text), 0, escape.isNull() ? escape : fold(QString(escape)).at(0));
}

void installSqliteFunctions(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw DbError(QStringLiteral("Erro no banco de dados: conexão SQLite indisponível."));
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection)
        throw DbError(QStringLiteral("Erro no banco de dados: conexão SQLite indisponível."));

    int rc = sqlite3_create_collation_v2(connection, "KELM_CI", SQLITE_UTF8, nullptr, compareCI, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(connection, "kelm_ci", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                        foldedKeyFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(connection, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                        likeFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(connection, "like", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                        likeFunction, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw DbError(
            QStringLiteral("Erro no banco de dados: %1").arg(QString::fromUtf8(sqlite3_errstr(rc))));
}

} // namespace kelm
