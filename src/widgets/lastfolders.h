#pragma once

#include "common/filekind.h"

#include <QString>
#include <memory>

class QSettings;

namespace kelm
{

// The folder each kind of file was last chosen in, kept in the person's own settings (not in
// kelm.ini: two clerks on one machine keep their own folders). A folder never used, or one
// that no longer exists, gives the kind's first folder, else the person's Documents folder.
class LastFolders
{
public:
    // The person's settings of this application.
    LastFolders();
    // An INI file of its own; for tests.
    explicit LastFolders(const QString &settingsFile);
    ~LastFolders();

    QString folderFor(FileKind kind) const;
    // Remembers the folder that holds `chosenFile`.
    void remember(FileKind kind, const QString &chosenFile);

    // Documents, or the home folder when there is no Documents folder.
    static QString defaultFolder();
    // Where a kind of file is looked for before the person has chosen a folder for it (the
    // backups: the folder the program writes them to). For the rest of the run.
    static void setFirstFolder(FileKind kind, const QString &folder);

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace kelm
