#pragma once

#include "common/interaction.h"

#include <QList>
#include <QQueue>
#include <QString>

namespace kelm::test
{

// Records every message with its kind and answers questions from a queue, so a
// test compares the exact texts a person would have seen.
class ScriptedInteraction : public Interaction
{
public:
    struct Message {
        QString kind; // "error", "information", "warning", "plain", "confirm"
        QString text;
        bool operator==(const Message &) const = default;
    };

    QList<Message> messages;
    QQueue<bool> confirmAnswers;
    QQueue<QString> fileAnswers;
    int previews = 0;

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
    QString chooseSaveFile(const QString &, const QString &, const QString &) override
    {
        return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
    }
    QString chooseOpenFile(const QString &, const QString &) override
    {
        return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
    }
    void preview(const Report &) override { ++previews; }

    QStringList texts() const
    {
        QStringList all;
        for (const auto &m : messages)
            all.append(m.text);
        return all;
    }
    void clear() { messages.clear(); }
};

} // namespace kelm::test
