#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kelm
{

class Interaction;
class TdmPrincipal;

// "Backup dos dados do sistema": packs the database into the day's archive. The copy is an
// online snapshot, so the connection stays open the whole time and nothing has to be
// reconnected when the window closes. The archive can also be copied to a second folder (a
// network share, a USB drive), remembered in kelm.ini. After a backup the window closes and the
// success message follows with the paths of the copies; after a failure it stays open.
class TfrmBackup : public QDialog
{
    Q_OBJECT

public:
    // `dataFolder`: the folder of kelm.ini (the second folder is read from and kept there) and of
    // "database", where the archive of a database on a server goes. Empty: the second folder is
    // used for this backup only.
    TfrmBackup(TdmPrincipal &dm, Interaction &ui, QWidget *parent = nullptr, QString dataFolder = QString());

private:
    void btnBackupClick();
    void chooseSecondFolder();
    void keepSecondFolder(const QString &folder);

    TdmPrincipal &m_dm;
    Interaction &m_ui;
    QString m_dataFolder;
    QString m_storedSecondFolder;
    QCheckBox *m_copySecond;
    QLineEdit *m_secondFolder;
    QPushButton *m_chooseSecond;
    QPushButton *m_btnBackup;
};

} // namespace kelm
