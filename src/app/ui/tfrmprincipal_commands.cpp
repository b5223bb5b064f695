// The commands of the main window that open the windows of the application core.
#include "app/accesspolicy.h"
#include "app/audittrail.h"
#include "app/backup.h"
#include "app/installsettings.h"
#include "app/interaction.h"
#include "app/tdmprincipal.h"
#include "app/ui/tfrmbackup.h"
#include "app/ui/tfrmhistorico.h"
#include "app/ui/tfrmlogin.h"
#include "app/ui/tfrmprincipal.h"
#include "app/ui/tfrmsetor.h"
#include "app/ui/tfrmsobre.h"
#include "app/ui/tfrmtrocasenha.h"
#include "app/ui/tfrmusuarios.h"
#include "app/ui/tfrmvalidarh.h"
#include "app/updatecheck.h"
#include "db/dberror.h"
#include "reports/historicoreport.h"
#include "reports/ui/relatoriosdialogs.h"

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
        TfrmBackup window(*m_dm, *m_ui, this);
        window.exec();
    }
    unlockMainCommands();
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
    try {
        AuditTrail(*m_dm).offerPurge(*m_ui);
    } catch (const DbError &error) {
        m_ui->error(error.message());
        return;
    }
    auto *window = new TfrmHistorico(*m_dm, *m_ui);
    connect(window, &TfrmHistorico::printRequested, this,
            [this](std::optional<QDate> from, std::optional<QDate> to) {
                try {
                    m_ui->preview(buildHistoricoReport(*m_dm, from, to));
                } catch (const DbError &error) {
                    m_ui->error(error.message());
                }
            });
    showWorkspaceWindow(WindowKind::Historico, window, false);
}

void TfrmPrincipal::setor()
{
    if (!checkAccess(m_dm->nivelAcessoAtual(), GuardedOperation::Setor, *m_ui))
        return;
    if (raiseExisting(WindowKind::Setor))
        return;
    showWorkspaceWindow(WindowKind::Setor, new TfrmSetor(*m_dm, *m_ui), false);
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
    try {
        TfrmFolhasProjeto dialog(*m_dm, *m_ui, this);
        dialog.exec();
    } catch (const DbError &error) {
        // The project list could not be read.
        m_ui->error(error.message());
    }
}

void TfrmPrincipal::folhasPagas()
{
    TfrmParametrosAno dialog(*m_dm, *m_ui, this);
    dialog.exec();
}

void TfrmPrincipal::sobre()
{
    TfrmSobre about(this);
    about.exec();
}

} // namespace kelm
