#pragma once

#include "common/filekind.h"

#include <QString>
#include <memory>

class QSettings;

namespace kelm
{

// The folder each kind of file was last chosen in, kept in the person's own settings (not in
// kelm.ini: two clerks on one machine keep their own folders). A folder never used, or one
// that no longer exists, gives the person's Documents folder.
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

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace kelm
