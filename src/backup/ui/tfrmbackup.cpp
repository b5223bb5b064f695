#include "backup/ui/tfrmbackup.h"

#include "backup/backup.h"
#include "common/interaction.h"
#include "session/tdmprincipal.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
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

TfrmBackup::TfrmBackup(TdmPrincipal &dm, Interaction &ui, QWidget *parent, QString serverArchiveFolder)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_dm(dm)
    , m_ui(ui)
    , m_serverArchiveFolder(std::move(serverArchiveFolder))
{
    setWindowTitle(QStringLiteral("Backup dos dados do sistema"));
    setModal(true);

    auto *text = new QLabel(QStringLiteral("Efetuar backup da base de dados do sistema KELM. Realize essa "
                                           "operação com freqüência para evitar perda de dados."),
                            this);
    text->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(this);
    m_btnBackup = buttons->addButton(QStringLiteral("Backup"), QDialogButtonBox::AcceptRole);
    m_btnBackup->setObjectName(QStringLiteral("btnBackup"));
    m_btnBackup->setDefault(true);
    connect(m_btnBackup, &QPushButton::clicked, this, &TfrmBackup::btnBackupClick);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

void TfrmBackup::btnBackupClick()
{
    setEnabled(false);
    QString failure;
    {
        ProgressWindow progress(m_ui, this);
        try {
            writeBackupArchive(m_dm.database(), progress, m_serverArchiveFolder, SessionAudit(m_dm));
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
    m_ui.information(kBackupSucceededMessage);
}

} // namespace kelm
