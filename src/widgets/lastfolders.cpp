#include "widgets/lastfolders.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QStandardPaths>

namespace kelm
{

namespace
{

QString settingsKey(FileKind kind)
{
    return QStringLiteral("pastas/") + fileKindKey(kind);
}

QHash<int, QString> &firstFolders()
{
    static QHash<int, QString> folders;
    return folders;
}

} // namespace

LastFolders::LastFolders()
    : m_settings(std::make_unique<QSettings>())
{
}

LastFolders::LastFolders(const QString &settingsFile)
    : m_settings(std::make_unique<QSettings>(settingsFile, QSettings::IniFormat))
{
}

LastFolders::~LastFolders() = default;

QString LastFolders::folderFor(FileKind kind) const
{
    const QString folder = m_settings->value(settingsKey(kind)).toString();
    // A USB drive taken out or a share gone: start where a new person would.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    const QString first = firstFolders().value(int(kind));
    if (!first.isEmpty() && QFileInfo(first).isDir())
        return first;
    return defaultFolder();
}

void LastFolders::setFirstFolder(FileKind kind, const QString &folder)
{
    firstFolders().insert(int(kind), folder);
}

void LastFolders::remember(FileKind kind, const QString &chosenFile)
{
    if (chosenFile.isEmpty())
        return;
    m_settings->setValue(settingsKey(kind), QFileInfo(chosenFile).absolutePath());
    m_settings->sync();
}

QString LastFolders::defaultFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

} // namespace kelm
