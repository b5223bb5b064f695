#include "scriptedinteraction.h"

#include <QTest>

namespace kelm::test
{

ScriptedInteraction::~ScriptedInteraction()
{
    if (confirmAnswers.isEmpty() && askAnswers.isEmpty() && fileAnswers.isEmpty())
        return;
    if (QTest::currentTestFunction()) {
        verifyAllUsed();
        return;
    }
    // Past the last test function nothing can be marked failed any more; stopping the
    // program is the one way left not to pass silently.
    qFatal("scripted answers left unused after the last test function: %s (call verifyAllUsed() "
           "from cleanup())",
           qPrintable(unusedAnswers().join(QStringLiteral(", "))));
}

QStringList ScriptedInteraction::unusedAnswers() const
{
    QStringList unused;
    for (const bool answer : confirmAnswers)
        unused.append(answer ? QStringLiteral("confirm Sim") : QStringLiteral("confirm Não"));
    for (const Answer answer : askAnswers)
        unused.append(answer == Answer::Yes  ? QStringLiteral("ask Sim")
                      : answer == Answer::No ? QStringLiteral("ask Não")
                                             : QStringLiteral("ask Cancelar"));
    for (const QString &answer : fileAnswers)
        unused.append(QStringLiteral("file \"%1\"").arg(answer));
    return unused;
}

bool ScriptedInteraction::verifyAllUsed(std::source_location where)
{
    const QStringList unused = unusedAnswers();
    confirmAnswers.clear();
    askAnswers.clear();
    fileAnswers.clear();
    if (unused.isEmpty())
        return true;
    // A test that already failed stopped early; the answers it never reached say nothing new.
    if (!QTest::currentTestFailed())
        QTest::qFail(
            qPrintable(QStringLiteral("scripted answers left unused: ") + unused.join(QStringLiteral(", "))),
            where.file_name(), int(where.line()));
    return false;
}

} // namespace kelm::test
