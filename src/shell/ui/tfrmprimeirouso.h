#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace kelm
{

class Interaction;

// Shown at start-up when the data folder has no database: a new one is never created
// without a person asking for it. Creates a new database or brings the previous system's
// Access file across (progress per table, the report at the end); "Sair" leaves.
// Accepted once the folder has a database.
class TfrmPrimeiroUso : public QDialog
{
    Q_OBJECT

public:
    TfrmPrimeiroUso(QString dataFolder, Interaction &ui, QWidget *parent = nullptr);

    // The report of the migration, empty when none ran.
    const QString &reportText() const { return m_report; }

    // Closing the window while the old file is being brought across waits for the end.
    void reject() override;

private:
    void createNew();
    void bringOld();
    void showProgress(const QString &caption, int maximum);
    void stepProgress(int value);

    friend class PrimeiroUsoProgress;

    QString m_dataFolder;
    Interaction &m_ui;
    QString m_report;
    bool m_busy = false;
    QLineEdit *m_password = nullptr;
    QPushButton *m_create = nullptr;
    QPushButton *m_bring = nullptr;
    QPushButton *m_leave = nullptr;
    QPushButton *m_continue = nullptr;
    QLabel *m_stage = nullptr;
    QProgressBar *m_progress = nullptr;
    QPlainTextEdit *m_reportView = nullptr;
};

} // namespace kelm
