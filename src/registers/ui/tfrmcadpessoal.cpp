#include "registers/ui/tfrmcadpessoal.h"

#include "common/interaction.h"
#include "common/registertypes.h"
#include "imports/ui/tfrmimportarcadastropessoal.h"
#include "registers/ui/tfrmcadpessoallista.h"
#include "widgets/editbuttons.h"
#include "widgets/guarded.h"
#include "widgets/listsetup.h"
#include "widgets/mdichild.h"
#include "widgets/taborder.h"
#include "widgets/typingguard.h"
#include "widgets/windowkeys.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace kelm
{

TfrmCadPessoal::TfrmCadPessoal(TdmPrincipal &dm, HrDirectory &hr, Interaction &ui, QWidget *parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_hr(hr)
    , m_ui(ui)
    , m_dados(std::make_unique<TdmCadPessoal>(dm, hr, ui))
{
    setWindowTitle(TituloCadPessoal);
    m_paginas = new QStackedWidget(this);
    m_paginas->addWidget(criarPaginaLista());
    m_paginas->addWidget(criarPaginaEdicao());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_paginas);
    orderTabsAsLaidOut(this);

    carregarTabelasAuxiliares();
    recarregar({});
    atualizarBotoes();
    resize(900, 640);
}

TfrmCadPessoal::~TfrmCadPessoal() = default;

QWidget *TfrmCadPessoal::criarPaginaLista()
{
    auto *pagina = new QWidget;
    m_modelo = new ListaPessoasModel(this);
    m_lista = new QTableView(pagina);
    m_lista->setAccessibleName(NomeListaPessoas);
    m_lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lista->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lista->verticalHeader()->hide();
    // Name, CPF, register type, registration number.
    m_listaConfigurada = ListSetup::install(m_lista, m_modelo, QStringLiteral("pessoas"),
                                            {{SortAs::Text, SortAs::Digits, SortAs::Text, SortAs::Text}, 0});
    // Double click and Enter both activate a row.
    connect(m_lista, &QTableView::activated, this, &TfrmCadPessoal::editar);

    m_rotuloBusca = new QPushButton(rotuloBusca(m_modoBusca), pagina);
    m_rotuloBusca->setFlat(true);
    m_rotuloBusca->setToolTip(QStringLiteral("Clique para buscar por nome, matrícula ou CPF"));
    connect(m_rotuloBusca, &QPushButton::clicked, this, &TfrmCadPessoal::trocarModoBusca);
    m_busca = new QLineEdit(pagina);
    m_busca->setAccessibleName(NomeCaixaBusca);
    setLengthLimit(m_busca, 150);
    connect(m_busca, &QLineEdit::textEdited, m_busca, [this](const QString &texto) {
        // The stored names are in capitals, and the search compares case-sensitively.
        if (texto == texto.toUpper())
            return;
        const int cursor = m_busca->cursorPosition();
        m_busca->setText(texto.toUpper());
        m_busca->setCursorPosition(cursor);
    });
    connect(m_busca, &QLineEdit::returnPressed, this, &TfrmCadPessoal::localizar);
    m_busca->installEventFilter(this);
    QLineEdit *filtro = m_listaConfigurada->filterBox(pagina);

    auto *adicionar = new QPushButton(QStringLiteral("&Adicionar"), pagina);
    auto *editar = new QPushButton(QStringLiteral("&Editar"), pagina);
    auto *excluir = new QPushButton(QStringLiteral("E&xcluir"), pagina);
    auto *listar = new QPushButton(QStringLiteral("&Listar Pessoas"), pagina);
    auto *imprimir = new QPushButton(pagina);
    // Editing, deleting and printing need a person.
    connect(m_listaConfigurada, &ListSetup::currentDataRowChanged, this, [=](int linha) {
        for (QPushButton *botao : {editar, excluir, imprimir})
            botao->setEnabled(linha >= 0);
    });
    imprimir->setIcon(QIcon::fromTheme(QStringLiteral("document-print"),
                                       style()->standardIcon(QStyle::SP_FileDialogDetailedView)));
    imprimir->setAccessibleName(NomeBotaoImprimir);
    imprimir->setToolTip(QStringLiteral("Imprimir o cadastro da pessoa selecionada"));
    auto *importar = new QPushButton(QStringLiteral("&Importar"), pagina);
    auto *fechar = new QPushButton(QStringLiteral("&Fechar"), pagina);
    connect(adicionar, &QPushButton::clicked, this, &TfrmCadPessoal::adicionar);
    connect(editar, &QPushButton::clicked, this, &TfrmCadPessoal::editar);
    connect(excluir, &QPushButton::clicked, this, &TfrmCadPessoal::excluir);
    connect(listar, &QPushButton::clicked, this, &TfrmCadPessoal::listarPessoasRequested);
    connect(imprimir, &QPushButton::clicked, this, &TfrmCadPessoal::imprimir);
    connect(importar, &QPushButton::clicked, this, &TfrmCadPessoal::importar);
    connect(fechar, &QPushButton::clicked, this, [this] { closeMdiChild(this); });

    auto *busca = new QHBoxLayout;
    busca->addWidget(m_rotuloBusca);
    busca->addWidget(m_busca, 1);
    busca->addSpacing(12);
    busca->addWidget(filtro, 1);
    auto *botoes = new QHBoxLayout;
    for (QPushButton *botao : {adicionar, editar, excluir, listar, imprimir, importar})
        botoes->addWidget(botao);
    botoes->addStretch();
    botoes->addWidget(fechar);

    auto *layout = new QVBoxLayout(pagina);
    layout->addLayout(busca);
    layout->addWidget(m_lista);
    layout->addLayout(botoes);

    // Ctrl+F goes to the search box, Ctrl+P prints the selected person.
    addFindShortcut(this, m_busca);
    addPrintShortcut(this, imprimir);
    return pagina;
}

void TfrmCadPessoal::recarregarLista()
{
    recarregar(m_cpfLembrado);
}

void TfrmCadPessoal::recarregar(const QString &cpf, int linhaAlternativa)
{
    QList<PessoaNaLista> pessoas;
    guarded(m_ui, [&] { pessoas = m_dados->listar(); });
    m_modelo->definirPessoas(std::move(pessoas));
    int linha = cpf.isEmpty() ? -1 : m_modelo->linhaDoCpf(cpf);
    const int mostradas = m_lista->model()->rowCount();
    if (m_listaConfigurada->viewRow(linha) < 0 && mostradas > 0)
        linha = m_listaConfigurada->dataRow(qBound(0, linhaAlternativa, mostradas - 1));
    m_listaConfigurada->selectDataRow(linha);
}

const PessoaNaLista *TfrmCadPessoal::pessoaAtual() const
{
    return m_modelo->pessoaNaLinha(m_listaConfigurada->currentDataRow());
}

void TfrmCadPessoal::adicionar()
{
    abrirEmBranco(true);
    m_paginas->setCurrentIndex(PaginaEdicao);
    m_cpf->setFocus();
}

void TfrmCadPessoal::editar()
{
    const PessoaNaLista *atual = pessoaAtual();
    if (!atual)
        return;
    std::optional<Pessoa> lida;
    if (!guarded(m_ui, [&] { lida = m_dados->pessoa(atual->cpf); }))
        return;
    if (!lida) {
        // Deleted on another workstation since the list was read.
        recarregar(m_cpfLembrado);
        return;
    }
    abrirGravada(*lida);
}

void TfrmCadPessoal::abrirGravada(const Pessoa &lida)
{
    m_cpfLembrado = lida.cpf;
    m_pessoa = lida;
    m_sessao.begin(EditSession::Opening::Stored);
    mostrarPessoa(m_pessoa);
    m_cpf->setEnabled(false);
    mostrarGrupoPensao(m_pessoa.tipoCadastro == TipoCadastro::Pensionista);
    atualizarBotoes();
    m_paginas->setCurrentIndex(PaginaEdicao);
    m_nome->setFocus();
}

void TfrmCadPessoal::reabrirGravada()
{
    const QString cpf = m_pessoa.cpf;
    recarregar(cpf);
    const std::optional<Pessoa> lida = m_dados->pessoa(cpf);
    if (!lida) {
        voltarParaLista();
        return;
    }
    abrirGravada(*lida);
}

void TfrmCadPessoal::excluir()
{
    const PessoaNaLista *atual = pessoaAtual();
    if (!atual)
        return;
    const int linha = m_lista->currentIndex().row();
    guarded(m_ui, [&] { m_dados->excluir(atual->cpf, atual->nome); });
    recarregar(m_cpfLembrado, linha);
}

void TfrmCadPessoal::imprimir()
{
    if (const PessoaNaLista *atual = pessoaAtual())
        Q_EMIT imprimirPessoaRequested(atual->cpf);
}

void TfrmCadPessoal::importar()
{
    TfrmImportarCadastroPessoal janela(m_dm, m_hr, m_ui, this);
    janela.exec();
    // The import may have added or changed anybody in the list.
    recarregarLista();
}

void TfrmCadPessoal::trocarModoBusca()
{
    m_modoBusca = proximoModoBusca(m_modoBusca);
    m_rotuloBusca->setText(rotuloBusca(m_modoBusca));
}

void TfrmCadPessoal::localizar()
{
    std::optional<QString> cpf;
    guarded(m_ui, [&] { cpf = m_dados->localizar(m_modoBusca, m_busca->text()); });
    if (!cpf)
        return;
    // The person found is shown even when the filter hid them.
    if (m_listaConfigurada->viewRow(m_modelo->linhaDoCpf(*cpf)) < 0)
        m_listaConfigurada->clearFilter();
    recarregar(*cpf);
}

bool TfrmCadPessoal::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the search box for another field clears it. A message ("Nome não encontrado.")
    // or another window taking the focus is not leaving it: the typed text stays to be mended.
    if (watched == m_busca && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            m_busca->clear();
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmCadPessoal::voltarParaLista()
{
    m_sessao.leave();
    atualizarBotoes();
    m_paginas->setCurrentIndex(PaginaLista);
    recarregar(m_cpfLembrado);
    m_lista->setFocus();
}

void TfrmCadPessoal::atualizarBotoes()
{
    enableEditButtons(m_sessao, m_salvar, m_cancelar, {m_novo, m_fecharEdicao});
}

void TfrmCadPessoal::closeEvent(QCloseEvent *event)
{
    // The editing page holds the window.
    if (!m_sessao.mayClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace kelm
