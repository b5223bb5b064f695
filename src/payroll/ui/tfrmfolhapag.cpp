#include "payroll/ui/tfrmfolhapag.h"

#include "calculo/leiturafolha.h"
#include "common/interaction.h"
#include "imports/ui/tfrmimportarpessoafolhapagamento.h"
#include "payroll/ui/tfrmcalculofolha.h"
#include "payroll/ui/tfrmduplicfolha.h"
#include "payroll/ui/tfrmfechafolha.h"
#include "reports/folhareports.h"
#include "session/tdmprincipal.h"
#include "util/dates.h"
#include "widgets/fieldsupport.h"
#include "widgets/guarded.h"
#include "widgets/listsetup.h"
#include "widgets/mdichild.h"
#include "widgets/menumnemonics.h"
#include "widgets/taborder.h"
#include "widgets/windowkeys.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kelm
{

namespace
{

const QString rotuloNome = QStringLiteral("Nome:");
const QString rotuloProcesso = QStringLiteral("Proc:");
const QString rotuloCodigo = QStringLiteral("Cód:");

// The month's end, on both pages of the window and in the main window's Arquivo menu.
QPushButton *botaoDoMes(const QString &legenda, const QKeySequence &teclas, QWidget *parent)
{
    auto *botao = new QPushButton(legenda, parent);
    botao->setToolTip(QStringLiteral("%1 (%2)").arg(QString(legenda).remove(u'&'),
                                                    teclas.toString(QKeySequence::NativeText)));
    return botao;
}

} // namespace

TfrmFolhaPag::TfrmFolhaPag(TdmPrincipal &dm, Interaction &ui, QWidget *parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_ui(ui)
    , m_folhas(dm, ui)
{
    setWindowTitle(QStringLiteral("FOLHAS DE PAGAMENTO"));

    m_pages = new QStackedWidget(this);
    m_listPage = buildListPage();
    m_editPage = buildEditPage();
    m_pages->addWidget(m_listPage);
    m_pages->addWidget(m_editPage);
    buildContextMenu();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
    orderTabsAsLaidOut(this);

    recarregarLista(std::nullopt, Posicao::Ultima);
    m_adicionar->setFocus();
    resize(900, 600);
}

QWidget *TfrmFolhaPag::buildListPage()
{
    auto *page = new QWidget;
    // Where each sheet stands at the month's end: its state, its dates (the definitive ones
    // once closed) and its sums.
    const QStringList colunas{QStringLiteral("Código"),
                              CampoNomeFolha,
                              CampoProcesso,
                              CampoMesReferencia,
                              QStringLiteral("Situação"),
                              QStringLiteral("Pagamento"),
                              QStringLiteral("Liquidação"),
                              QStringLiteral("Bruto"),
                              QStringLiteral("INSS"),
                              QStringLiteral("IR"),
                              QStringLiteral("Líquido")};
    m_lista = new QTableWidget(0, int(colunas.size()), page);
    m_lista->setHorizontalHeaderLabels(colunas);
    m_lista->setAccessibleName(QStringLiteral("Folhas de Pagamento"));
    m_lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lista->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lista->verticalHeader()->hide();
    m_listaConfigurada = ListSetup::install(
        m_lista, QStringLiteral("folhas"),
        {{SortAs::Number, SortAs::Text, SortAs::Text, SortAs::Text, SortAs::Text, SortAs::Date, SortAs::Date,
          SortAs::Money, SortAs::Money, SortAs::Money, SortAs::Money},
         1});
    connect(m_lista, &QTableWidget::doubleClicked, this, &TfrmFolhaPag::editar);
    connect(m_listaConfigurada, &ListSetup::currentDataRowChanged, this, &TfrmFolhaPag::linhaAtualMudou);
    QLineEdit *filtro = m_listaConfigurada->filterBox(page);

    m_rotuloBusca = new QPushButton(rotuloNome, page);
    m_rotuloBusca->setFlat(true);
    m_rotuloBusca->setAutoDefault(false);
    m_rotuloBusca->setFocusPolicy(Qt::NoFocus);
    connect(m_rotuloBusca, &QPushButton::clicked, this, &TfrmFolhaPag::alternarBusca);
    m_busca = new QLineEdit(page);
    m_busca->setAccessibleName(QStringLiteral("Localizar"));
    setHint(
        m_busca,
        QStringLiteral("Digite um Código de Folha e tecle Enter para localizar o registro correspondente."));
    connect(m_busca, &QLineEdit::returnPressed, this, &TfrmFolhaPag::buscar);
    m_busca->installEventFilter(this);

    m_adicionar = new QPushButton(QStringLiteral("&Adicionar"), page);
    m_editar = new QPushButton(QStringLiteral("&Editar"), page);
    m_excluir = new QPushButton(QStringLiteral("E&xcluir"), page);
    m_imprimir = new QPushButton(QStringLiteral("Im&primir"), page);
    m_fecharLista = new QPushButton(QStringLiteral("&Fechar"), page);
    m_calcularLista = botaoDoMes(LegendaCalcular, TeclasCalcular, page);
    m_fecharFolhaLista = botaoDoMes(LegendaFecharFolha, TeclasFecharFolha, page);
    // Editar, Imprimir, Excluir and the month's end follow the current sheet (linhaAtualMudou).

    auto *relatorios = new QMenu(m_imprimir);
    relatorios->addAction(QStringLiteral("Por Tipo de Cadastro"), this,
                          [this] { imprimir(imprimirFolhaPorTipo); });
    relatorios->addAction(QStringLiteral("Por Função"), this, [this] { imprimir(imprimirFolhaPorFuncao); });
    relatorios->addAction(QStringLiteral("Por Forma de Pagamento"), this,
                          [this] { imprimir(imprimirFolhaPorBanco); });
    QMenu *ate2011 = relatorios->addMenu(QStringLiteral("FOLHA DE PAGAMENTO ATÉ 2011"));
    ate2011->addAction(QStringLiteral("Por Tipo de Cadastro"), this,
                       [this] { imprimir(imprimirFolhaAte2011); });
    addMnemonics(relatorios->actions());
    m_imprimir->setMenu(relatorios);
    connect(m_adicionar, &QPushButton::clicked, this, &TfrmFolhaPag::adicionar);
    connect(m_editar, &QPushButton::clicked, this, &TfrmFolhaPag::editar);
    connect(m_excluir, &QPushButton::clicked, this, &TfrmFolhaPag::excluir);
    connect(m_fecharLista, &QPushButton::clicked, this, [this] { closeMdiChild(this); });
    connect(m_calcularLista, &QPushButton::clicked, this, &TfrmFolhaPag::calcularFolhaAtual);
    connect(m_fecharFolhaLista, &QPushButton::clicked, this, &TfrmFolhaPag::fecharFolhaAtual);

    auto *mes = new QHBoxLayout;
    mes->addStretch();
    mes->addWidget(m_calcularLista);
    mes->addWidget(m_fecharFolhaLista);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(m_rotuloBusca);
    botoes->addWidget(m_busca);
    botoes->addStretch();
    for (QPushButton *button : {m_adicionar, m_editar, m_imprimir, m_excluir, m_fecharLista})
        botoes->addWidget(button);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(filtro);
    layout->addWidget(m_lista);
    layout->addLayout(mes);
    layout->addLayout(botoes);

    // Anywhere in the window: the search box while the list shows; on a sheet being edited,
    // the filter of its payments, their tab brought to the front.
    addFindShortcut(this, [this]() -> QLineEdit * {
        if (m_busca->isVisible())
            return m_busca;
        if (!m_filtroItens || !m_abas || !m_abas->isVisible())
            return nullptr;
        m_abas->setCurrentWidget(m_filtroItens->parentWidget());
        return m_filtroItens;
    });
    addPrintShortcut(this, m_imprimir);
    // One key for both pages (two shortcuts of one key would cancel each other): the command
    // itself finds the sheet in front, and does nothing where there is none.
    for (const auto &[teclas, comando] : {std::pair(TeclasCalcular, &TfrmFolhaPag::calcularFolhaAtual),
                                          std::pair(TeclasFecharFolha, &TfrmFolhaPag::fecharFolhaAtual)}) {
        auto *atalho = new QShortcut(teclas, this);
        atalho->setContext(Qt::WidgetWithChildrenShortcut);
        connect(atalho, &QShortcut::activated, this, comando);
    }
    return page;
}

void TfrmFolhaPag::buildContextMenu()
{
    m_lista->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto add = [this](const QString &caption, auto slot) {
        auto *action = new QAction(caption, m_lista);
        connect(action, &QAction::triggered, this, slot);
        m_lista->addAction(action);
        return action;
    };
    add(QStringLiteral("Ordenar por Código da Folha"), [this] { ordenar(OrdemFolhas::Codigo); });
    add(QStringLiteral("Ordenar por Nome da Folha"), [this] { ordenar(OrdemFolhas::Nome); });
    add(QStringLiteral("Ordenar por Data de Pagamento"), [this] { ordenar(OrdemFolhas::DataPagamento); });
    add(QStringLiteral("Duplicar Folha"), [this] { duplicar(); });
    m_abrirFolha = add(QStringLiteral("Abrir Folha"), [this] { reabrir(); });
    m_abrirFolha->setEnabled(false);
    add(QStringLiteral("IMPORTAR PARA FOLHA DE PAGAMENTO"), [this] { importarItens(); });
    m_calcular = add(QString(LegendaCalcular).remove(u'&'), [this] { calcularFolhaAtual(); });
    m_fecharFolha = add(QString(LegendaFecharFolha).remove(u'&'), [this] { fecharFolhaAtual(); });
    m_calcular->setEnabled(false);
    m_fecharFolha->setEnabled(false);
    addMnemonics(m_lista->actions());
}

void TfrmFolhaPag::importarItens()
{
    const std::optional<int> codigo = folhaDaLista();
    if (!codigo)
        return;
    // Modal, so only one import runs at a time.
    TfrmImportarPessoaFolhaPagamento janela(m_dm, m_ui, *codigo, this);
    janela.exec();
}

QString TfrmFolhaPag::situacao(const FolhaLinha &linha) const
{
    if (linha.fechada)
        return QStringLiteral("Fechada");
    // Calculated: every item has withholdings that still match its gross and type.
    bool calculada = false;
    if (linha.itens > 0)
        guarded(m_ui,
                [&] { calculada = calculo::itensNaoCalculados(m_dm.connection(), linha.codigo).isEmpty(); });
    return calculada ? QStringLiteral("Calculada") : QStringLiteral("Aberta");
}

void TfrmFolhaPag::recarregarLista(std::optional<int> atual, Posicao senaoHouver)
{
    if (!guarded(m_ui, [&] { m_linhas = m_folhas.listar(); }))
        m_linhas.clear();
    m_lista->clearContents();
    m_lista->setRowCount(int(m_linhas.size()));
    int linhaAtual = -1;
    for (int row = 0; row < m_linhas.size(); ++row) {
        const FolhaLinha &linha = m_linhas.at(row);
        const QStringList celulas{QString::number(linha.codigo),
                                  linha.nome,
                                  linha.processo,
                                  mesReferenciaMostrado(linha.periodo),
                                  situacao(linha),
                                  dates::toDisplay(linha.pagamento),
                                  dates::toDisplay(linha.liquidacao),
                                  linha.bruto.toString(),
                                  linha.inss.toString(),
                                  linha.ir.toString(),
                                  linha.liquido.toString()};
        for (int column = 0; column < celulas.size(); ++column)
            m_lista->setItem(row, column, new QTableWidgetItem(celulas.at(column)));
        if (atual && linha.codigo == *atual)
            linhaAtual = row;
    }
    m_listaConfigurada->rowsFilled();
    if (linhaAtual < 0 && !m_linhas.isEmpty()) {
        // The first or last row as the list shows them.
        const int mostradas = m_lista->rowCount();
        int row = senaoHouver == Posicao::Primeira ? 0 : mostradas - 1;
        const int passo = senaoHouver == Posicao::Primeira ? 1 : -1;
        while (row >= 0 && row < mostradas && m_lista->isRowHidden(row))
            row += passo;
        linhaAtual = m_listaConfigurada->dataRow(row);
    }
    m_listaConfigurada->selectDataRow(linhaAtual);
}

std::optional<int> TfrmFolhaPag::folhaDaLista() const
{
    const int row = m_listaConfigurada->currentDataRow();
    if (row < 0 || row >= m_linhas.size())
        return std::nullopt;
    return m_linhas.at(row).codigo;
}

void TfrmFolhaPag::linhaAtualMudou()
{
    const int row = m_listaConfigurada->currentDataRow();
    const bool existe = row >= 0 && row < m_linhas.size();
    m_editar->setEnabled(existe);
    m_excluir->setEnabled(existe);
    m_imprimir->setEnabled(existe);
    m_abrirFolha->setEnabled(existe && m_linhas.at(row).fechada);
    // Withholdings are calculated, and the payment registered, only while the sheet is open.
    m_calcular->setEnabled(existe && !m_linhas.at(row).fechada);
    m_fecharFolha->setEnabled(existe && !m_linhas.at(row).fechada);
    m_calcularLista->setEnabled(m_calcular->isEnabled());
    m_fecharFolhaLista->setEnabled(m_fecharFolha->isEnabled());
}

std::optional<int> TfrmFolhaPag::folhaEmFrente() const
{
    if (m_pages->currentWidget() == m_listPage)
        return folhaDaLista();
    if (m_pages->currentWidget() == m_editPage && !m_sessao.hasChanges())
        return m_folha.codigo;
    return std::nullopt;
}

bool TfrmFolhaPag::folhaEmFrenteAberta() const
{
    if (!folhaEmFrente())
        return false;
    if (m_pages->currentWidget() == m_editPage)
        return !m_folha.fechada;
    return m_fecharFolha->isEnabled();
}

void TfrmFolhaPag::calcularFolhaAtual()
{
    const std::optional<int> codigo = folhaEmFrente();
    if (!codigo || !folhaEmFrenteAberta())
        return;
    if (calcularRetencoes(m_dm, m_ui, *codigo, this) && m_pages->currentWidget() == m_editPage)
        carregarItens();
}

void TfrmFolhaPag::fecharFolhaAtual()
{
    const std::optional<int> codigo = folhaEmFrente();
    if (!codigo || !folhaEmFrenteAberta() || !fecharFolha(m_dm, m_ui, *codigo, this))
        return;
    if (m_pages->currentWidget() == m_editPage)
        reabrirGravada(); // shown closed, as stored now
    else
        recarregarLista(codigo, Posicao::Primeira);
}

void TfrmFolhaPag::adicionar()
{
    Folha nova;
    if (!guarded(m_ui, [&] { nova = m_folhas.nova(); }))
        return;
    m_veioDeAdicionar = true;
    abrirEdicao(nova, EditSession::Opening::New);
}

void TfrmFolhaPag::editar()
{
    const std::optional<int> codigo = folhaDaLista();
    if (!codigo)
        return;
    std::optional<Folha> folha;
    if (!guarded(m_ui, [&] { folha = m_folhas.ler(*codigo); }))
        return;
    if (!folha) {
        // Deleted by another workstation meanwhile.
        recarregarLista(std::nullopt, Posicao::Primeira);
        return;
    }
    m_veioDeAdicionar = false;
    abrirEdicao(*folha, EditSession::Opening::Stored);
}

void TfrmFolhaPag::excluir()
{
    const std::optional<int> codigo = folhaDaLista();
    if (!codigo)
        return;
    bool excluida = false;
    guarded(m_ui, [&] { excluida = m_folhas.excluir(*codigo); });
    // Gone, or changed or deleted elsewhere: the list shows what is stored now.
    recarregarLista(excluida ? std::nullopt : codigo, Posicao::Primeira);
}

void TfrmFolhaPag::ordenar(OrdemFolhas ordem)
{
    TdmFolha::setOrdemLista(ordem);
    m_listaConfigurada->clearSort();
    recarregarLista(folhaDaLista(), Posicao::Primeira);
}

void TfrmFolhaPag::duplicar()
{
    const std::optional<int> origem = folhaDaLista();
    if (!origem)
        return;
    const std::optional<int> nova = m_folhas.duplicar(*origem, [this](int de) {
        TfrmDuplicFolha dialogo(de, this);
        return dialogo.exec() == QDialog::Accepted;
    });
    recarregarLista(nova ? nova : origem, Posicao::Primeira);
}

void TfrmFolhaPag::reabrir()
{
    const std::optional<int> codigo = folhaDaLista();
    if (codigo && m_folhas.reabrir(*codigo))
        recarregarLista(codigo, Posicao::Primeira);
}

void TfrmFolhaPag::imprimir(void (*comando)(TdmPrincipal &, Interaction &, int))
{
    if (const std::optional<int> codigo = folhaDaLista())
        comando(m_dm, m_ui, *codigo);
}

void TfrmFolhaPag::alternarBusca()
{
    switch (m_modoBusca) {
    case BuscaFolha::Nome:
        m_modoBusca = BuscaFolha::Processo;
        m_rotuloBusca->setText(rotuloProcesso);
        break;
    case BuscaFolha::Processo:
        m_modoBusca = BuscaFolha::Codigo;
        m_rotuloBusca->setText(rotuloCodigo);
        break;
    case BuscaFolha::Codigo:
        m_modoBusca = BuscaFolha::Nome;
        m_rotuloBusca->setText(rotuloNome);
        break;
    }
}

void TfrmFolhaPag::buscar()
{
    std::optional<int> encontrada;
    if (!guarded(m_ui, [&] { encontrada = m_folhas.localizar(m_modoBusca, m_busca->text()); }))
        return;
    if (!encontrada)
        return;
    auto linhaDe = [this](int codigo) {
        for (int row = 0; row < m_linhas.size(); ++row) {
            if (m_linhas.at(row).codigo == codigo)
                return row;
        }
        return -1;
    };
    // A sheet added by another workstation is not on the list yet.
    if (linhaDe(*encontrada) < 0)
        recarregarLista(folhaDaLista(), Posicao::Primeira);
    const int row = linhaDe(*encontrada);
    // The sheet found is shown even when the filter hid it.
    if (row >= 0 && m_listaConfigurada->viewRow(row) < 0)
        m_listaConfigurada->clearFilter();
    if (row >= 0)
        m_listaConfigurada->selectDataRow(row);
}

bool TfrmFolhaPag::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_busca && event->type() == QEvent::FocusOut)
        m_busca->clear();
    else if (watched == m_projetos->viewport() && event->type() == QEvent::MouseButtonDblClick)
        vincularProjeto();
    return QWidget::eventFilter(watched, event);
}

void TfrmFolhaPag::closeEvent(QCloseEvent *event)
{
    // Only the list page lets the window go: no sheet is open there.
    if (!m_sessao.mayClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace kelm
