#pragma once

#include "common/interaction.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <source_location>

namespace kelm::test
{

// Records every message with its kind and answers questions from a queue, so a
// test compares the exact texts a person would have seen.
//
// Every queued answer must be used: an answer left over means a question the test
// expected was never asked, which the test's other checks may not show. Leftovers fail
// the running test function (QTest::qFail), naming them:
// - an interaction living inside one test function (a local, or one made in init() and
//   destroyed in cleanup()) checks itself when it is destroyed;
// - one living across test functions (a member of the test object) cannot, since it dies
//   after the last function: call verifyAllUsed() from cleanup(), which runs after every
//   test function and data row and still counts as part of it.
// A test that already failed is not blamed again for the answers it never reached. To show
// that a dialog was NOT shown, check fileDialogs or messages rather than queueing an
// answer meant to stay unused.
class ScriptedInteraction : public Interaction
{
public:
    struct Message {
        QString kind; // "error", "information", "warning", "plain", "confirm", "ask"
        QString text;
        bool operator==(const Message &) const = default;
    };

    QList<Message> messages;
    QQueue<bool> confirmAnswers;
    QQueue<Answer> askAnswers; // the three-way questions ("Sim", "Não", "Cancelar")
    QQueue<QString> fileAnswers;
    QStringList fileDialogs;         // the caption of every save, open or folder dialog shown, in order
    QList<FileKind> fileDialogKinds; // the kind each of those dialogs was asked with
    QStringList proposedNames;       // the name each save dialog offered
    // The paths of every filesWritten() call, in order: each one offered to open its folder.
    // Its text is recorded among the messages as an "information".
    QList<QStringList> writtenFiles;
    int previews = 0;

    ~ScriptedInteraction() override;

    void error(const QString &text) override { messages.append({QStringLiteral("error"), text}); }
    void information(const QString &text) override { messages.append({QStringLiteral("information"), text}); }
    void warning(const QString &text) override { messages.append({QStringLiteral("warning"), text}); }
    void plain(const QString &text) override { messages.append({QStringLiteral("plain"), text}); }
    bool confirm(const QString &text) override
    {
        messages.append({QStringLiteral("confirm"), text});
        // An unscripted question is a test fault: answer No so nothing is destroyed.
        return confirmAnswers.isEmpty() ? false : confirmAnswers.dequeue();
    }
    Answer askYesNoCancel(const QString &text) override
    {
        messages.append({QStringLiteral("ask"), text});
        // Unscripted: "Cancelar", which changes nothing.
        return askAnswers.isEmpty() ? Answer::Cancel : askAnswers.dequeue();
    }
    QString chooseSaveFile(FileKind kind, const QString &caption, const QString &proposedName,
                           const QString &) override
    {
        proposedNames.append(proposedName);
        fileDialogs.append(caption);
        fileDialogKinds.append(kind);
        return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
    }
    QString chooseOpenFile(FileKind kind, const QString &caption, const QString &) override
    {
        fileDialogs.append(caption);
        fileDialogKinds.append(kind);
        return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
    }
    QString chooseFolder(FileKind kind, const QString &caption, const QString &) override
    {
        fileDialogs.append(caption);
        fileDialogKinds.append(kind);
        return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
    }
    void filesWritten(const QString &text, const QStringList &paths) override
    {
        writtenFiles.append(paths);
        information(filesWrittenMessage(text, paths));
    }
    void preview(const Report &) override { ++previews; }

    QStringList texts() const
    {
        QStringList all;
        for (const auto &m : messages)
            all.append(m.text);
        return all;
    }
    void clear()
    {
        messages.clear();
        writtenFiles.clear();
    }

    // Queues `answer` once for every question ("confirm") among the messages a test expects,
    // so a row whose expected path asks nothing leaves nothing queued.
    void answerQuestionsIn(const QList<Message> &expected, bool answer)
    {
        for (const Message &message : expected)
            if (message.kind == QStringLiteral("confirm"))
                confirmAnswers.enqueue(answer);
    }

    // The answers still queued, readable ("confirm Sim", "file \"/tmp/a.txt\"").
    QStringList unusedAnswers() const;

    // Fails the running test function when answers are left, naming them, and empties both
    // queues so the next test function starts clean. True when none were left.
    bool verifyAllUsed(std::source_location where = std::source_location::current());
};

} // namespace kelm::test
