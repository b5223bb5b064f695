// The commands of the main window that open the registers and the payroll.
#include "common/interaction.h"
#include "files/ui/tfrmconsolidador.h"
#include "files/ui/tfrmdirf.h"
#include "files/ui/tfrmgfip.h"
#include "hr/tdmrh.h"
#include "payroll/ui/tfrmfolhapag.h"
#include "payroll/ui/tfrmitensfolha.h"
#include "payroll/ui/tfrmlocalizaitens.h"
#include "registers/ui/tfrmcadpessoal.h"
#include "registers/ui/tfrmfuncao.h"
#include "registers/ui/tfrmpagador.h"
#include "registers/ui/tfrmprojeto.h"
#include "reports/cadastropessoalreport.h"
#include "reports/duplicadosinssreport.h"
#include "reports/pessoasreport.h"
#include "session/tdmprincipal.h"
#include "shell/ui/tfrmprincipal.h"
#include "widgets/guarded.h"

#include <QMdiSubWindow>

namespace kelm
{

void TfrmPrincipal::folhas()
{
    if (raiseExisting(WindowKind::Folhas))
        return;
    auto *sheets = new TfrmFolhaPag(*m_dm, *m_ui);
    connect(sheets, &TfrmFolhaPag::itemsRequested, this, [this, sheets](int codFolha, bool editing) {
        if (editing) {
            auto *page = new TfrmItensFolha(*m_dm, *m_rh, *m_ui, codFolha);
            m_itemPage = page;
            connect(page, &TfrmItensFolha::closeRequested, sheets, [this, sheets] {
                // Leaving the item page takes back the personnel window's button.
                setToolbarCommandEnabled(QStringLiteral("Pessoal"), false);
                sheets->returnFromItemPage();
            });
            sheets->showItemPage(page);
            // People can be registered meanwhile and then added to the sheet.
            setToolbarCommandEnabled(QStringLiteral("Pessoal"), true);
        } else {
            auto *page = new TfrmLocalizaItens(*m_dm, *m_rh, *m_ui, codFolha);
            connect(page, &TfrmLocalizaItens::closeRequested, sheets, &TfrmFolhaPag::returnFromItemPage);
            sheets->showItemPage(page);
        }
    });
    showWorkspaceWindow(WindowKind::Folhas, sheets, true);
}

TfrmFolhaPag *TfrmPrincipal::shownSheetWindow()
{
    folhas();
    QMdiSubWindow *frame = workspaceWindow(WindowKind::Folhas);
    return frame ? qobject_cast<TfrmFolhaPag *>(frame->widget()) : nullptr;
}

void TfrmPrincipal::calcularRetencoesFolha()
{
    if (TfrmFolhaPag *sheets = shownSheetWindow())
        sheets->calcularFolhaAtual();
}

void TfrmPrincipal::fecharFolhaSelecionada()
{
    if (TfrmFolhaPag *sheets = shownSheetWindow())
        sheets->fecharFolhaAtual();
}

void TfrmPrincipal::dirf()
{
    TfrmDirf dialog(*m_dm, *m_ui, this);
    dialog.exec();
}

void TfrmPrincipal::gfip()
{
    TfrmGfip dialog(*m_dm, *m_ui, this);
    dialog.exec();
}

void TfrmPrincipal::consolidador()
{
    if (raiseExisting(WindowKind::Consolidador))
        return;
    auto *window = new TfrmConsolidador(*m_dm, *m_ui);
    // This window locks only the toolbar, and gives back its own lock when it closes: a
    // window opened meanwhile from the menu keeps the commands locked.
    holdMainCommands(WindowKind::Consolidador, true);
    connect(window, &TfrmConsolidador::fechado, this,
            [this] { releaseMainCommands(WindowKind::Consolidador); });
    showWorkspaceWindow(WindowKind::Consolidador, window, false);
}

void TfrmPrincipal::pagadores()
{
    if (!raiseExisting(WindowKind::Pagadores))
        showWorkspaceWindow(WindowKind::Pagadores, new TfrmPagador(*m_dm, *m_ui), false);
}

void TfrmPrincipal::funcoes()
{
    if (!raiseExisting(WindowKind::Funcoes))
        showWorkspaceWindow(WindowKind::Funcoes, new TfrmFuncao(*m_dm, *m_ui), true);
}

void TfrmPrincipal::projetos()
{
    if (!raiseExisting(WindowKind::Projetos))
        showWorkspaceWindow(WindowKind::Projetos, new TfrmProjeto(*m_dm, *m_ui), true);
}

void TfrmPrincipal::pessoal()
{
    if (raiseExisting(WindowKind::Pessoal))
        return;
    auto *window = new TfrmCadPessoal(*m_dm, *m_rh, *m_ui);
    // Reports the window asks for are shown in the preview; a failure to build one is
    // reported and the window goes on.
    const auto preview = [this](const std::function<Report()> &build) {
        guarded(*m_ui, [&] { m_ui->preview(build()); });
    };
    connect(window, &TfrmCadPessoal::listarPessoasRequested, this,
            [this, preview] { preview([this] { return buildPessoasReport(*m_dm); }); });
    connect(window, &TfrmCadPessoal::imprimirPessoaRequested, this, [this, preview](const QString &cpf) {
        preview([this, cpf] { return buildCadastroPessoalReport(*m_dm, cpf); });
    });
    connect(window, &TfrmCadPessoal::duplicadosInssRequested, this,
            [this, preview](const QString &numDocInss, const QString &cpf) {
                preview(
                    [this, numDocInss, cpf] { return buildDuplicadosInssReport(*m_dm, numDocInss, cpf); });
            });
    showWorkspaceWindow(WindowKind::Pessoal, window, true);
}

} // namespace kelm
