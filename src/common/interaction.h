#pragma once

#include <QString>
#include <QStringList>

namespace kelm
{

class Report;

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

    // Empty result means the person cancelled.
    virtual QString chooseSaveFile(const QString &caption, const QString &proposedName,
                                   const QString &filter) = 0;
    virtual QString chooseOpenFile(const QString &caption, const QString &filter) = 0;

    virtual void preview(const Report &report) = 0;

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
    QString chooseSaveFile(const QString &caption, const QString &proposedName,
                           const QString &filter) override
    {
        return m_target.chooseSaveFile(caption, proposedName, filter);
    }
    QString chooseOpenFile(const QString &caption, const QString &filter) override
    {
        return m_target.chooseOpenFile(caption, filter);
    }
    void preview(const Report &report) override { m_target.preview(report); }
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
    QString chooseSaveFile(const QString &, const QString &, const QString &) override { return {}; }
    QString chooseOpenFile(const QString &, const QString &) override { return {}; }
    void preview(const Report &) override {}
};

} // namespace kelm
