#pragma once

#include <QDialog>

class QPushButton;

namespace kelm
{

class Interaction;
class TdmPrincipal;

// "Backup dos dados do sistema": packs the database into the day's archive. The copy is an
// online snapshot, so the connection stays open the whole time and nothing has to be
// reconnected when the window closes. After a backup the window closes and the success
// message follows; after a failure it stays open.
class TfrmBackup : public QDialog
{
    Q_OBJECT

public:
    // `serverArchiveFolder`: where the archive of a database on a server goes.
    TfrmBackup(TdmPrincipal &dm, Interaction &ui, QWidget *parent = nullptr,
               QString serverArchiveFolder = QString());

private:
    void btnBackupClick();

    TdmPrincipal &m_dm;
    Interaction &m_ui;
    QString m_serverArchiveFolder;
    QPushButton *m_btnBackup;
};

} // namespace kelm
