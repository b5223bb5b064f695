// The commands of the main window that open the windows of the application core.
#include "backup/backup.h"
#include "backup/databasecheck.h"
#include "backup/restore.h"
#include "backup/ui/tfrmbackup.h"
#include "common/interaction.h"
#include "db/database.h"
#include "reports/historicoreport.h"
#include "reports/ui/relatoriosdialogs.h"
#include "session/accesspolicy.h"
#include "session/audittrail.h"
#include "session/installsettings.h"
#include "session/tdmprincipal.h"
#include "session/ui/tfrmhistorico.h"
#include "session/ui/tfrmlogin.h"
#include "session/ui/tfrmsetor.h"
#include "session/ui/tfrmtrocasenha.h"
#include "session/ui/tfrmusuarios.h"
#include "session/ui/tfrmvalidarh.h"
#include "shell/ui/tfrmguia.h"
#include "shell/ui/tfrmprincipal.h"
#include "shell/ui/tfrmsobre.h"
#include "shell/updatecheck.h"
#include "shell/userguide.h"
#include "widgets/guarded.h"
#include "widgets/windowkeys.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace kelm
{

bool TfrmPrincipal::runUpdateCheckAtCreation()
{
    const InstallSettings settings = InstallSettings::read(m_dataFolder);
    return runUpdateCheck(m_dataFolder, settings.atualizacao.servidor, QStringLiteral(KELM_VERSION), *m_ui) ==
           UpdateOutcome::UpdaterStarted;
}

FirstShowingPrompts TfrmPrincipal::defaultPrompts()
{
    return {
        [this]() -> std::optional<AcceptedLogin> {
            TfrmLogin login(*m_dm, *m_ui, this);
            if (login.exec() != QDialog::Accepted)
                return std::nullopt;
            return AcceptedLogin{login.user(), login.accessLevel(), login.emptyPassword()};
        },
        [this]() { return askNewPassword(*m_dm, *m_ui, this); },
    };
}

void TfrmPrincipal::dbRh()
{
    TfrmValidaRh window(*m_dm, *m_ui, this);
    window.exec();
}

void TfrmPrincipal::backup()
{
    if (anyWorkspaceWindowOpen()) {
        m_ui->error(kBackupNeedsClosedWindowsMessage);
        return;
    }
    lockMainCommands();
    {
        TfrmBackup window(*m_dm, *m_ui, this, m_dataFolder);
        window.exec();
    }
    unlockMainCommands();
}

void TfrmPrincipal::restaurarBackup()
{
    if (!checkAccess(m_dm->nivelAcessoAtual(), GuardedOperation::RestaurarBackup, *m_ui))
        return;
    // The windows read and write the database that is about to be replaced.
    if (anyWorkspaceWindowOpen()) {
        m_ui->error(QStringLiteral("Feche todos os formulários antes de restaurar uma cópia de segurança."));
        return;
    }
    const QString archive = m_ui->chooseOpenFile(FileKind::Backup, kRestoreCaption, kRestoreFilter);
    if (archive.isEmpty())
        return;
    lockMainCommands();
    restoreBackup(*m_dm, archive, *m_ui);
    unlockMainCommands();
}

void TfrmPrincipal::verificarBanco()
{
    checkDatabase(m_dm->database(), *m_ui);
}

void TfrmPrincipal::gerenciarUsuarios()
{
    if (!checkAccess(m_dm->nivelAcessoAtual(), GuardedOperation::GerenciarUsuarios, *m_ui))
        return;
    if (raiseExisting(WindowKind::Usuarios))
        return;
    showWorkspaceWindow(WindowKind::Usuarios, new TfrmUsuarios(*m_dm, *m_ui), false);
}

void TfrmPrincipal::trocarSenha()
{
    runPasswordChange(*m_dm, *m_ui, this);
}

void TfrmPrincipal::historico()
{
    if (!checkAccess(m_dm->nivelAcessoAtual(), GuardedOperation::HistoricoOperacoes, *m_ui))
        return;
    if (raiseExisting(WindowKind::Historico))
        return;
    if (!guarded(*m_ui, [&] { AuditTrail(*m_dm).offerPurge(*m_ui); }))
        return;
    auto *window = new TfrmHistorico(*m_dm, *m_ui);
    connect(window, &TfrmHistorico::printRequested, this,
            [this](std::optional<QDate> from, std::optional<QDate> to) {
                guarded(*m_ui, [&] { m_ui->preview(buildHistoricoReport(*m_dm, from, to)); });
            });
    showWorkspaceWindow(WindowKind::Historico, window, false);
}

void TfrmPrincipal::setor()
{
    if (!checkAccess(m_dm->nivelAcessoAtual(), GuardedOperation::Setor, *m_ui))
        return;
    if (raiseExisting(WindowKind::Setor))
        return;
    QMdiSubWindow *frame = showWorkspaceWindow(WindowKind::Setor, new TfrmSetor(*m_dm, *m_ui), false);
    connect(frame, &QObject::destroyed, this, &TfrmPrincipal::showSession);
}

void TfrmPrincipal::pagamentoAnualCpf()
{
    TfrmParametrosCpfAno dialog(*m_dm, *m_ui, TfrmParametrosCpfAno::Relatorio::PagamentosCpf, this);
    dialog.exec();
}

void TfrmPrincipal::rendimentosCpf()
{
    TfrmParametrosCpfAno dialog(*m_dm, *m_ui, TfrmParametrosCpfAno::Relatorio::RendimentosCpf, this);
    dialog.exec();
}

void TfrmPrincipal::rendimentosTodos()
{
    TfrmComprovanteIr dialog(*m_dm, *m_ui, this);
    dialog.exec();
}

void TfrmPrincipal::folhasPorProjeto()
{
    // The dialog reads the project list as it opens; when it cannot, it does not open.
    guarded(*m_ui, [&] {
        TfrmFolhasProjeto dialog(*m_dm, *m_ui, this);
        dialog.exec();
    });
}

void TfrmPrincipal::folhasPagas()
{
    TfrmParametrosAno dialog(*m_dm, *m_ui, this);
    dialog.exec();
}

void TfrmPrincipal::sobre()
{
    TfrmSobre about(this, m_dataFolder);
    about.exec();
}

void TfrmPrincipal::guiaUsuario()
{
    // The page about the window in front: a dialog, else the workspace's active window.
    QWidget *front = QApplication::activeModalWidget();
    // The current one also while the guide itself (or another program) has the focus.
    if (!front && m_mdi->currentSubWindow())
        front = m_mdi->currentSubWindow()->widget();
    QString pagina = guidePage(front);
    if (pagina.isEmpty())
        pagina = QStringLiteral("index");
    const QString guia = userGuidePage(QCoreApplication::applicationDirPath(), pagina);
    if (guia.isEmpty() || QFileInfo(guia).isDir()) {
        m_ui->information(userGuideMissingMessage());
        return;
    }
    // Read inside the program: it needs no web browser. Over a dialog it belongs to the
    // dialog, as the dialog keeps every other window from the keyboard and the mouse.
    QWidget *dono = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this;
    if (m_guia && m_guia->parentWidget() != dono)
        m_guia->deleteLater();
    if (!m_guia || m_guia->parentWidget() != dono)
        m_guia = new TfrmGuia(dono);
    m_guia->mostrar(guia);
}

} // namespace kelm
