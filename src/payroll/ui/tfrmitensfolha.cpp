#include "payroll/ui/tfrmitensfolha.h"

#include "common/interaction.h"
#include "payroll/ui/tfrmaddfuncao.h"
#include "widgets/fieldsupport.h"
#include "widgets/guarded.h"
#include "widgets/listsetup.h"
#include "widgets/taborder.h"
#include "widgets/windowkeys.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kelm
{

namespace
{

// The first row the list shows becomes current (none when it shows none).
void primeiraLinhaMostrada(QTableWidget *grade, ListSetup *lista)
{
    for (int linha = 0; linha < grade->rowCount(); ++linha) {
        if (!grade->isRowHidden(linha)) {
            lista->selectDataRow(lista->dataRow(linha));
            return;
        }
    }
    lista->selectDataRow(-1);
}

const QString tituloPessoas = QStringLiteral("Lista de todas as Pessoas cadastradas no KELM:");
const QString tituloParticipantes = QStringLiteral("Participantes da Folha de Pagamento:");

} // namespace

TfrmItensFolha::TfrmItensFolha(TdmPrincipal &dm, HrDirectory &hr, Interaction &ui, int codFolha,
                               QWidget *parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_ui(ui)
    , m_itens(dm, hr, ui)
    , m_codFolha(codFolha)
{
    CabecalhoFolha cabecalho;
    cabecalho.codigo = codFolha;
    guarded(m_ui, [&] {
        if (const std::optional<CabecalhoFolha> lido = m_itens.cabecalho(codFolha))
            cabecalho = *lido;
    });
    m_itens.registrarModoEdicao(codFolha);

    auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fechar->setAutoDefault(false);
    connect(fechar, &QPushButton::clicked, this, &TfrmItensFolha::closeRequested);
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, &TfrmItensFolha::closeRequested);

    m_total = new QLabel(this);
    m_total->setAccessibleName(QStringLiteral("Total de registros"));
    auto *rodape = new QHBoxLayout;
    rodape->addWidget(m_total);
    rodape->addStretch();
    rodape->addWidget(fechar);

    auto *listas = new QHBoxLayout;
    listas->addWidget(criarPessoas(), 1);
    listas->addWidget(criarParticipantes(), 2);
    addFindShortcut(this, m_busca->caixa());

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(criarCabecalhoFolha(cabecalho, this));
    layout->addLayout(listas, 1);
    layout->addLayout(rodape);
    // Whoever shows the page gives the focus to the people list.
    setFocusProxy(m_pessoas);
    orderTabsAsLaidOut(this);

    recarregar();
    m_pessoas->setFocus();
}

QWidget *TfrmItensFolha::criarPessoas()
{
    auto *painel = new QWidget(this);
    m_pessoas = criarGrade(tituloPessoas, {QStringLiteral("CPF"), QStringLiteral("NOME")}, painel);
    setHint(m_pessoas, QStringLiteral("Dê um duplo clique para adicionar um item à folha."));
    m_pessoas->installEventFilter(this);
    m_pessoasConfiguradas =
        ListSetup::install(m_pessoas, QStringLiteral("itens_pessoas"), {{SortAs::Digits, SortAs::Text}, 1});
    connect(m_pessoas, &QTableWidget::clicked, this, &TfrmItensFolha::pessoaClicada);
    connect(m_pessoas, &QTableWidget::doubleClicked, this, &TfrmItensFolha::adicionar);

    m_busca = new CaixaBuscaItens(QStringLiteral("Localizar Pessoa"), QString(), painel);
    connect(m_busca, &CaixaBuscaItens::buscar, this, &TfrmItensFolha::buscar);

    auto *adicionar = new QPushButton(QStringLiteral("ADICIONAR À FOLHA"), painel);
    adicionar->setAutoDefault(false);
    connect(adicionar, &QPushButton::clicked, this, &TfrmItensFolha::adicionar);

    auto *layout = new QVBoxLayout(painel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tituloPessoas, painel));
    layout->addWidget(m_pessoasConfiguradas->filterBox(painel));
    layout->addWidget(m_pessoas, 1);
    layout->addWidget(m_busca);
    layout->addWidget(adicionar);
    return painel;
}

QWidget *TfrmItensFolha::criarParticipantes()
{
    auto *painel = new QWidget(this);
    m_participantes = criarGrade(tituloParticipantes,
                                 {QStringLiteral("CPF"), QStringLiteral("NOME"), QStringLiteral("Forma Pgto"),
                                  QStringLiteral("Banco"), QStringLiteral("Agência"), QStringLiteral("Conta"),
                                  QStringLiteral("DV")},
                                 painel);
    m_participantesConfigurados =
        ListSetup::install(m_participantes, QStringLiteral("itens_participantes"),
                           {{SortAs::Digits, SortAs::Text, SortAs::Text, SortAs::Digits, SortAs::Digits,
                             SortAs::Digits, SortAs::Text},
                            1});
    connect(m_participantes, &QTableWidget::doubleClicked, this, &TfrmItensFolha::editar);

    auto *excluir = new QPushButton(QStringLiteral("EXCLUIR ITEM DA FOLHA"), painel);
    excluir->setAutoDefault(false);
    connect(excluir, &QPushButton::clicked, this, &TfrmItensFolha::remover);

    auto *layout = new QVBoxLayout(painel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tituloParticipantes, painel));
    layout->addWidget(m_participantesConfigurados->filterBox(painel));
    layout->addWidget(m_participantes, 1);
    layout->addWidget(excluir);
    return painel;
}

void TfrmItensFolha::recarregar()
{
    carregarPessoas();
    carregarParticipantes();
}

void TfrmItensFolha::carregarPessoas()
{
    const QString atual = cpfAtual(m_pessoas);
    QList<PessoaLinha> linhas;
    guarded(m_ui, [&] { linhas = m_itens.pessoas(); });
    m_pessoas->clearContents();
    m_pessoas->setRowCount(int(linhas.size()));
    for (int linha = 0; linha < linhas.size(); ++linha)
        preencherLinha(m_pessoas, linha, {linhas.at(linha).cpf, linhas.at(linha).nome});
    m_pessoasConfiguradas->rowsFilled();
    if (atual.isEmpty() || !selecionarCpf(m_pessoas, atual) || cpfAtual(m_pessoas).isEmpty())
        primeiraLinhaMostrada(m_pessoas, m_pessoasConfiguradas);
}

void TfrmItensFolha::carregarParticipantes()
{
    const QString atual = cpfAtual(m_participantes);
    QList<ParticipanteLinha> linhas;
    guarded(m_ui, [&] { linhas = m_itens.participantes(m_codFolha); });
    m_participantes->clearContents();
    m_participantes->setRowCount(int(linhas.size()));
    for (int linha = 0; linha < linhas.size(); ++linha) {
        const ParticipanteLinha &p = linhas.at(linha);
        preencherLinha(m_participantes, linha,
                       {p.cpf, p.nome, p.formaPgto, p.banco, p.agencia, p.conta, p.dv});
    }
    m_participantesConfigurados->rowsFilled();
    if (atual.isEmpty() || !selecionarCpf(m_participantes, atual) || cpfAtual(m_participantes).isEmpty())
        primeiraLinhaMostrada(m_participantes, m_participantesConfigurados);
    m_total->setText(textoTotalRegistros(int(linhas.size())));
}

void TfrmItensFolha::pessoaClicada()
{
    const QString cpf = cpfAtual(m_pessoas);
    if (cpf.isEmpty() || !selecionarCpf(m_participantes, cpf, m_participantesConfigurados))
        return;
    m_ui.information(QStringLiteral("Essa pessoa já existe na Folha."));
}

TdmItemFolha::DialogoItem TfrmItensFolha::dialogo()
{
    return [this](const PessoaItem &pessoa, const std::optional<ItemFolha> &item) {
        return TfrmAddFuncao::executar(m_dm, m_ui, m_itens.funcoes(), pessoa, item, this);
    };
}

void TfrmItensFolha::adicionar()
{
    const QString cpf = cpfAtual(m_pessoas);
    if (cpf.isEmpty() || !m_itens.adicionar(m_codFolha, cpf, dialogo()))
        return;
    recarregar();
    selecionarCpf(m_participantes, cpf, m_participantesConfigurados);
    Q_EMIT itensAlterados(m_codFolha);
}

void TfrmItensFolha::editar()
{
    const QString cpf = cpfAtual(m_participantes);
    if (cpf.isEmpty() || !m_itens.editar(m_codFolha, cpf, dialogo()))
        return;
    carregarParticipantes();
    Q_EMIT itensAlterados(m_codFolha);
}

void TfrmItensFolha::remover()
{
    if (!m_itens.remover(m_codFolha, cpfAtual(m_participantes)))
        return;
    carregarParticipantes();
    Q_EMIT itensAlterados(m_codFolha);
}

void TfrmItensFolha::buscar(CaixaBuscaItens::Modo modo, const QString &texto)
{
    guarded(m_ui, [&] {
        const std::optional<QString> cpf = modo == CaixaBuscaItens::Modo::Nome
                                               ? m_itens.localizarPessoaPorNome(texto)
                                               : m_itens.localizarPessoaPorCpf(texto);
        if (cpf)
            selecionarCpf(m_pessoas, *cpf, m_pessoasConfiguradas);
    });
}

bool TfrmItensFolha::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pessoas && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        adicionar();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kelm
