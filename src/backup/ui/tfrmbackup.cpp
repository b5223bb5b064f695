#include "backup/ui/tfrmbackup.h"

#include "backup/backup.h"
#include "common/interaction.h"
#include "db/database.h"
#include "session/installsettings.h"
#include "session/tdmprincipal.h"
#include "widgets/windowkeys.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace kelm
{

namespace
{

// The "Compactando" window, fed by the archiver. Messages go on to the window's own
// Interaction; only the progress is shown here.
class ProgressWindow : public ForwardingInteraction
{
public:
    ProgressWindow(Interaction &ui, QWidget *parent)
        : ForwardingInteraction(ui)
        , m_parent(parent)
    {
    }

    void progressBegin(const QString &text, int maximum) override
    {
        // No title-bar buttons: the work cannot be interrupted.
        m_window =
            std::make_unique<QDialog>(m_parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        m_window->setWindowTitle(kBackupProgressCaption);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->addWidget(new QLabel(text, m_window.get()));
        m_bar = new QProgressBar(m_window.get());
        m_bar->setRange(0, maximum);
        m_bar->setMinimumWidth(320);
        layout->addWidget(m_bar);
        m_window->show();
        repaint();
    }
    void progressStep(int value) override
    {
        if (m_bar) {
            m_bar->setValue(value);
            repaint();
        }
    }
    void progressEnd() override
    {
        m_bar = nullptr;
        m_window.reset();
    }

private:
    // The work runs on this thread: let the window paint without accepting input.
    static void repaint() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

    QWidget *m_parent;
    std::unique_ptr<QDialog> m_window;
    QProgressBar *m_bar = nullptr;
};

} // namespace

TfrmBackup::TfrmBackup(TdmPrincipal &dm, Interaction &ui, QWidget *parent, QString dataFolder)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_dm(dm)
    , m_ui(ui)
    , m_dataFolder(std::move(dataFolder))
{
    setWindowTitle(QStringLiteral("Backup dos dados do sistema"));
    setGuidePage(this, QStringLiteral("dados-e-backup"));
    setModal(true);

    auto *text = new QLabel(QStringLiteral("Efetuar backup da base de dados do sistema KELM. Realize essa "
                                           "operação com frequência para evitar perda de dados."),
                            this);
    text->setWordWrap(true);

    if (!m_dataFolder.isEmpty())
        m_storedSecondFolder = InstallSettings::read(m_dataFolder).backup.segundaPasta;
    m_copySecond =
        new QCheckBox(QStringLiteral("Gravar também uma &cópia em outra pasta (rede, pen drive):"), this);
    m_copySecond->setObjectName(QStringLiteral("chkSegundaPasta"));
    m_copySecond->setChecked(!m_storedSecondFolder.isEmpty());
    m_secondFolder = new QLineEdit(QDir::toNativeSeparators(m_storedSecondFolder), this);
    m_secondFolder->setObjectName(QStringLiteral("edtSegundaPasta"));
    m_secondFolder->setAccessibleName(QStringLiteral("Segunda pasta"));
    m_chooseSecond = new QPushButton(QStringLiteral("&Escolher pasta..."), this);
    m_chooseSecond->setObjectName(QStringLiteral("btnEscolherPasta"));
    m_chooseSecond->setAutoDefault(false);
    const auto followCheck = [this](bool on) {
        m_secondFolder->setEnabled(on);
        m_chooseSecond->setEnabled(on);
    };
    followCheck(m_copySecond->isChecked());
    connect(m_copySecond, &QCheckBox::toggled, this, followCheck);
    connect(m_chooseSecond, &QPushButton::clicked, this, &TfrmBackup::chooseSecondFolder);
    auto *secondRow = new QHBoxLayout;
    secondRow->addWidget(m_secondFolder, 1);
    secondRow->addWidget(m_chooseSecond);

    auto *buttons = new QDialogButtonBox(this);
    m_btnBackup = buttons->addButton(QStringLiteral("Backup"), QDialogButtonBox::AcceptRole);
    m_btnBackup->setObjectName(QStringLiteral("btnBackup"));
    m_btnBackup->setDefault(true);
    connect(m_btnBackup, &QPushButton::clicked, this, &TfrmBackup::btnBackupClick);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_copySecond);
    layout->addLayout(secondRow);
    layout->addWidget(buttons);
    setMinimumWidth(480);
}

void TfrmBackup::chooseSecondFolder()
{
    const QString chosen = m_ui.chooseFolder(FileKind::Backup, QStringLiteral("Segunda pasta do backup"),
                                             QDir::fromNativeSeparators(m_secondFolder->text().trimmed()));
    if (!chosen.isEmpty())
        m_secondFolder->setText(QDir::toNativeSeparators(chosen));
}

// The choice is kept for the next backups, on this machine and by kelm-cli backup. A kelm.ini
// that cannot be written does not stop the backup.
void TfrmBackup::keepSecondFolder(const QString &folder)
{
    if (m_dataFolder.isEmpty() || folder == m_storedSecondFolder)
        return;
    try {
        InstallSettings::writeSegundaPastaBackup(m_dataFolder, folder);
        m_storedSecondFolder = folder;
    } catch (const SettingsError &error) {
        m_ui.warning(error.message() + QStringLiteral(" A segunda pasta vale só para este backup."));
    }
}

void TfrmBackup::btnBackupClick()
{
    const QString secondFolder =
        m_copySecond->isChecked() ? QDir::fromNativeSeparators(m_secondFolder->text().trimmed()) : QString();
    if (m_copySecond->isChecked() && secondFolder.isEmpty()) {
        m_ui.warning(
            QStringLiteral("Escolha a pasta da cópia ou desmarque \"Gravar também uma cópia em outra "
                           "pasta\"."));
        m_secondFolder->setFocus();
        return;
    }
    keepSecondFolder(secondFolder);
    setEnabled(false);
    QString failure;
    BackupCopies copies;
    {
        ProgressWindow progress(m_ui, this);
        try {
            const QString serverArchiveFolder =
                m_dataFolder.isEmpty() ? QString()
                                       : QFileInfo(Database::pathInDataFolder(m_dataFolder)).absolutePath();
            copies = makeBackup(m_dm.database(), progress, BackupPlaces{serverArchiveFolder, secondFolder},
                                SessionAudit(m_dm));
        } catch (const BackupError &error) {
            failure = error.message();
        }
    }
    setEnabled(true);
    if (!failure.isEmpty()) {
        m_ui.error(backupFailedMessage(failure));
        return;
    }
    accept();
    reportBackup(copies, m_ui);
}

} // namespace kelm
