#pragma once

#include "common/interaction.h"

#include <QPointer>

class QProgressDialog;
class QWidget;

namespace kelm
{

// Message boxes and file dialogs over a parent window. File dialogs start in the folder last
// used for their kind of file (LastFolders).
class WidgetInteraction : public Interaction
{
public:
    explicit WidgetInteraction(QWidget *parent = nullptr);
    ~WidgetInteraction() override;

    void error(const QString &text) override;
    void information(const QString &text) override;
    void warning(const QString &text) override;
    void plain(const QString &text) override;
    bool confirm(const QString &text) override;
    Answer askYesNoCancel(const QString &text) override;
    QString chooseSaveFile(FileKind kind, const QString &caption, const QString &proposedName,
                           const QString &filter) override;
    QString chooseOpenFile(FileKind kind, const QString &caption, const QString &filter) override;
    QString chooseFolder(FileKind kind, const QString &caption, const QString &current) override;
    // The information box lists the paths and has an "Abrir pasta" button per folder.
    void filesWritten(const QString &text, const QStringList &paths) override;
    void preview(const Report &report) override;
    void progressBegin(const QString &caption, int maximum) override;
    void progressStep(int value) override;
    void progressEnd() override;

private:
    QString chooseFile(FileKind kind, const QString &caption, const QString &proposedName,
                       const QString &filter, bool save);

    QWidget *m_parent;
    QPointer<QProgressDialog> m_progress;
};

} // namespace kelm
