#pragma once

#include "common/interaction.h"

namespace kelm
{

// Messages go to stderr; questions are answered by --yes (or refused without it), since
// the command line may run with no one at the keyboard.
class CliInteraction : public Interaction
{
public:
    explicit CliInteraction(bool assumeYes = false);

    void error(const QString &text) override;
    void information(const QString &text) override;
    void warning(const QString &text) override;
    void plain(const QString &text) override;
    bool confirm(const QString &text) override;
    QString chooseSaveFile(FileKind kind, const QString &caption, const QString &proposedName,
                           const QString &filter) override;
    QString chooseOpenFile(FileKind kind, const QString &caption, const QString &filter) override;
    void preview(const Report &report) override;

private:
    bool m_assumeYes;
};

} // namespace kelm
