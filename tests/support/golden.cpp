#include "golden.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <algorithm>

namespace kelm::test
{

namespace
{

bool updating()
{
    return qEnvironmentVariableIntValue("KELM_UPDATE_GOLDEN") == 1;
}

// Up to 40 bytes either side of byte `at` within its line, without the line end, as readable
// text (the files are Windows-1252, close enough to Latin-1 for a message); records are too
// long to show whole.
QString excerptAround(const QByteArray &bytes, qsizetype at)
{
    const qsizetype lineBegin = at == 0 ? 0 : bytes.lastIndexOf('\n', at - 1) + 1;
    qsizetype lineEnd = bytes.indexOf('\n', lineBegin);
    if (lineEnd < 0)
        lineEnd = bytes.size();
    if (lineEnd > lineBegin && bytes.at(lineEnd - 1) == '\r')
        --lineEnd;
    const qsizetype begin = std::max(lineBegin, at - 40);
    const qsizetype end = std::min(lineEnd, at + 40);
    QString text = QString::fromLatin1(bytes.mid(begin, std::max<qsizetype>(end - begin, 0)));
    if (begin > lineBegin)
        text.prepend(QStringLiteral("..."));
    if (end < lineEnd)
        text.append(QStringLiteral("..."));
    return QLatin1Char('[') + text + QLatin1Char(']');
}

QString describeDifference(const QByteArray &actual, const QByteArray &expected, const QString &path)
{
    qsizetype at = 0;
    const qsizetype common = std::min(actual.size(), expected.size());
    while (at < common && actual.at(at) == expected.at(at))
        ++at;
    const QByteArray before = actual.left(at);
    const qsizetype line = before.count('\n') + 1;
    const qsizetype column = at - (before.lastIndexOf('\n') + 1) + 1;
    QString what;
    if (at == actual.size())
        what =
            QStringLiteral("the output ends (%1 bytes, approved %2)").arg(actual.size()).arg(expected.size());
    else if (at == expected.size())
        what = QStringLiteral("the output goes on (%1 bytes, approved %2)")
                   .arg(actual.size())
                   .arg(expected.size());
    else
        what = QStringLiteral("byte 0x%1, approved 0x%2")
                   .arg(quint8(actual.at(at)), 2, 16, QLatin1Char('0'))
                   .arg(quint8(expected.at(at)), 2, 16, QLatin1Char('0'));
    return QStringLiteral("%1 differs at line %2, column %3: %4\n got  %5\n want %6\n"
                          "(if the change is intended: KELM_UPDATE_GOLDEN=1, then review git diff --text)")
        .arg(path)
        .arg(line)
        .arg(column)
        .arg(what, excerptAround(actual, at), excerptAround(expected, at));
}

} // namespace

QString goldenPath(const QString &name)
{
    return QDir::cleanPath(QStringLiteral(KELM_GOLDEN_DIR "/") + name);
}

QString goldenMismatch(const QByteArray &actual, const QString &name)
{
    const QString path = goldenPath(name);
    if (updating()) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(actual) != actual.size() || !file.commit())
            return QStringLiteral("cannot rewrite %1: %2").arg(path, file.errorString());
        qWarning("approved file rewritten: %s", qPrintable(path));
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1 is missing (KELM_UPDATE_GOLDEN=1 writes it)").arg(path);
    const QByteArray expected = file.readAll();
    return actual == expected ? QString() : describeDifference(actual, expected, path);
}

} // namespace kelm::test
