#include "widgets/widgetinteraction.h"

#include "widgets/lastfolders.h"
#include "widgets/reportpreviewdialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QUrl>

namespace kelm
{

namespace
{

// "\r" stands for a line break in the system's messages.
QString forDisplay(const QString &text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}

QString title()
{
    return QApplication::applicationDisplayName().isEmpty() ? QStringLiteral("KELM - Sistema de Pagamento")
                                                            : QApplication::applicationDisplayName();
}

} // namespace

WidgetInteraction::WidgetInteraction(QWidget *parent)
    : m_parent(parent)
{
}

WidgetInteraction::~WidgetInteraction()
{
    delete m_progress;
}

void WidgetInteraction::error(const QString &text)
{
    QMessageBox::critical(m_parent, title(), forDisplay(text));
}

void WidgetInteraction::information(const QString &text)
{
    QMessageBox::information(m_parent, title(), forDisplay(text));
}

void WidgetInteraction::warning(const QString &text)
{
    QMessageBox::warning(m_parent, title(), forDisplay(text));
}

void WidgetInteraction::plain(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, title(), forDisplay(text), QMessageBox::Ok, m_parent);
    box.exec();
}

bool WidgetInteraction::confirm(const QString &text)
{
    return QMessageBox::question(m_parent, title(), forDisplay(text), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

Interaction::Answer WidgetInteraction::askYesNoCancel(const QString &text)
{
    switch (QMessageBox::question(m_parent, title(), forDisplay(text),
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                  QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

// The dialog starts in the folder last used for `kind`; a confirmed choice becomes that
// kind's folder for next time.
QString WidgetInteraction::chooseFile(FileKind kind, const QString &caption, const QString &proposedName,
                                      const QString &filter, bool save)
{
    LastFolders folders;
    const QString start = QFileInfo(proposedName).isAbsolute()
                              ? proposedName
                              : QDir(folders.folderFor(kind)).filePath(proposedName);
    QFileDialog dialog(m_parent, caption, start, filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().constFirst();
    folders.remember(kind, chosen);
    return chosen;
}

QString WidgetInteraction::chooseSaveFile(FileKind kind, const QString &caption, const QString &proposedName,
                                          const QString &filter)
{
    return chooseFile(kind, caption, proposedName, filter, true);
}

QString WidgetInteraction::chooseOpenFile(FileKind kind, const QString &caption, const QString &filter)
{
    return chooseFile(kind, caption, QString(), filter, false);
}

QString WidgetInteraction::chooseFolder(FileKind kind, const QString &caption, const QString &current)
{
    LastFolders folders;
    const QString start =
        !current.isEmpty() && QFileInfo(current).isDir() ? current : folders.folderFor(kind);
    const QString chosen = QFileDialog::getExistingDirectory(m_parent, caption, start);
    if (!chosen.isEmpty())
        folders.remember(kind, QDir(chosen).filePath(QStringLiteral(".")));
    return chosen;
}

void WidgetInteraction::filesWritten(const QString &text, const QStringList &paths)
{
    QStringList folders;
    for (const QString &path : paths) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!folders.contains(folder))
            folders.append(folder);
    }
    QMessageBox box(QMessageBox::Information, title(), forDisplay(filesWrittenMessage(text, paths)),
                    QMessageBox::Ok, m_parent);
    // One button per folder: a backup and its second copy live apart.
    QHash<QAbstractButton *, QString> openers;
    for (const QString &folder : folders) {
        const QString caption = folders.size() == 1
                                    ? QStringLiteral("Abrir pasta")
                                    : QStringLiteral("Abrir pasta %1").arg(QDir::toNativeSeparators(folder));
        openers.insert(box.addButton(caption, QMessageBox::ActionRole), folder);
    }
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    const auto opener = openers.constFind(box.clickedButton());
    if (opener != openers.cend() && !QDesktopServices::openUrl(QUrl::fromLocalFile(opener.value())))
        warning(QStringLiteral("Não foi possível abrir a pasta \"%1\".")
                    .arg(QDir::toNativeSeparators(opener.value())));
}

void WidgetInteraction::preview(const Report &report)
{
    showReportPreview(report, m_parent);
}

void WidgetInteraction::progressBegin(const QString &caption, int maximum)
{
    delete m_progress;
    m_progress = new QProgressDialog(caption, QString(), 0, maximum, m_parent);
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setMinimumDuration(300);
}

void WidgetInteraction::progressStep(int value)
{
    if (m_progress)
        m_progress->setValue(value);
}

void WidgetInteraction::progressEnd()
{
    delete m_progress;
}

} // namespace kelm
