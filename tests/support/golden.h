#pragma once

#include <QByteArray>
#include <QString>
#include <QTest>

// Approved output files (tests/golden/): files written for other programs must match them
// byte for byte. With KELM_UPDATE_GOLDEN=1 in the environment the approved file is
// rewritten from the output instead, to be reviewed with `git diff --text` before committing.
namespace kelm::test
{

// The approved file `name` in tests/golden/.
QString goldenPath(const QString &name);

// Empty when `actual` equals the approved file `name` byte for byte, otherwise why not: a
// missing file, or the first differing line and column (1-based, lines ending at LF) with
// the bytes around it on both sides. In update mode it rewrites the file instead and answers
// empty, or why it could not.
QString goldenMismatch(const QByteArray &actual, const QString &name);

} // namespace kelm::test

// Fails the running test function, at the caller's line, when `actual` differs from the
// approved file `name`.
#define KELM_COMPARE_GOLDEN(actual, name)                                                                    \
    do {                                                                                                     \
        const QString kelmGoldenMismatch = kelm::test::goldenMismatch((actual), (name));                     \
        if (!kelmGoldenMismatch.isEmpty())                                                                   \
            QFAIL(qPrintable(kelmGoldenMismatch));                                                           \
    } while (false)
