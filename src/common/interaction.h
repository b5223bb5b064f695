#pragma once

#include "common/filekind.h"

#include <QString>
#include <QStringList>

namespace kelm
{

class Report;

// `text` followed by the full path of every file in `paths`, one per line ("\r" breaks).
QString filesWrittenMessage(const QString &text, const QStringList &paths);

// The one way the core speaks to a person. The desktop shows message boxes and
// dialogs, the command line writes to stderr, tests script the answers.
class Interaction
{
public:
    virtual ~Interaction() = default;

    virtual void error(const QString &text) = 0;
    virtual void information(const QString &text) = 0;
    virtual void warning(const QString &text) = 0;
    // A message box without an icon.
    virtual void plain(const QString &text) = 0;
    // Yes/No question; true means "Sim".
    virtual bool confirm(const QString &text) = 0;

    enum class Answer { Yes, No, Cancel };
    // "Sim", "Não" or "Cancelar", where "Não" still goes on (another way) and "Cancelar" stops.
    // Without a three-button box of its own, asks confirm(): "Sim" or "Cancelar".
    virtual Answer askYesNoCancel(const QString &text)
    {
        return confirm(text) ? Answer::Yes : Answer::Cancel;
    }

    // Empty result means the person cancelled. `kind` says what the file is for: the desktop
    // starts in the folder last used for that kind.
    virtual QString chooseSaveFile(FileKind kind, const QString &caption, const QString &proposedName,
                                   const QString &filter) = 0;
    virtual QString chooseOpenFile(FileKind kind, const QString &caption, const QString &filter) = 0;

    // A folder (a backup's second copy); empty when the person cancelled. Starts in `current`
    // when given. Only the desktop asks.
    virtual QString chooseFolder(FileKind kind, const QString &caption, const QString &current)
    {
        Q_UNUSED(kind);
        Q_UNUSED(caption);
        Q_UNUSED(current);
        return {};
    }

    // Files just written: the operation's own success text, then the full path of each file;
    // the desktop also offers to open their folder.
    virtual void filesWritten(const QString &text, const QStringList &paths)
    {
        information(filesWrittenMessage(text, paths));
    }

    virtual void preview(const Report &report) = 0;
    // False when a preview would be thrown away (the command line with no PDF to write), so
    // that a report of thousands of rows built only for it is not built at all.
    virtual bool wantsPreview() const { return true; }

    // Long work: begin, step, end. The default shows nothing.
    virtual void progressBegin(const QString &caption, int maximum)
    {
        Q_UNUSED(caption);
        Q_UNUSED(maximum);
    }
    virtual void progressStep(int value) { Q_UNUSED(value); }
    virtual void progressEnd() {}
};

// Passes every message and question on to another Interaction; subclasses replace only
// what they show themselves (typically the progress of a long job in their own window).
class ForwardingInteraction : public Interaction
{
public:
    explicit ForwardingInteraction(Interaction &target)
        : m_target(target)
    {
    }

    void error(const QString &text) override { m_target.error(text); }
    void information(const QString &text) override { m_target.information(text); }
    void warning(const QString &text) override { m_target.warning(text); }
    void plain(const QString &text) override { m_target.plain(text); }
    bool confirm(const QString &text) override { return m_target.confirm(text); }
    Answer askYesNoCancel(const QString &text) override { return m_target.askYesNoCancel(text); }
    QString chooseSaveFile(FileKind kind, const QString &caption, const QString &proposedName,
                           const QString &filter) override
    {
        return m_target.chooseSaveFile(kind, caption, proposedName, filter);
    }
    QString chooseOpenFile(FileKind kind, const QString &caption, const QString &filter) override
    {
        return m_target.chooseOpenFile(kind, caption, filter);
    }
    QString chooseFolder(FileKind kind, const QString &caption, const QString &current) override
    {
        return m_target.chooseFolder(kind, caption, current);
    }
    void filesWritten(const QString &text, const QStringList &paths) override
    {
        m_target.filesWritten(text, paths);
    }
    void preview(const Report &report) override { m_target.preview(report); }
    bool wantsPreview() const override { return m_target.wantsPreview(); }
    void progressBegin(const QString &caption, int maximum) override
    {
        m_target.progressBegin(caption, maximum);
    }
    void progressStep(int value) override { m_target.progressStep(value); }
    void progressEnd() override { m_target.progressEnd(); }

private:
    Interaction &m_target;
};

// Speaks to nobody: confirmations are refused, choices cancelled. For code paths
// that must never ask (batch jobs that were given every answer beforehand).
class SilentInteraction : public Interaction
{
public:
    void error(const QString &) override {}
    void information(const QString &) override {}
    void warning(const QString &) override {}
    void plain(const QString &) override {}
    bool confirm(const QString &) override { return false; }
    QString chooseSaveFile(FileKind, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString chooseOpenFile(FileKind, const QString &, const QString &) override { return {}; }
    void preview(const Report &) override {}
    bool wantsPreview() const override { return false; }
};

} // namespace kelm
