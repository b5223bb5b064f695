#include "payroll/ui/tfrmlocalizaitens.h"

#include "common/interaction.h"
#include "reports/comprovantepagamento.h"
#include "widgets/guarded.h"
#include "widgets/listsetup.h"
#include "widgets/windowkeys.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kelm
{

TfrmLocalizaItens::TfrmLocalizaItens(TdmPrincipal &dm, HrDirectory &hr, Interaction &ui, int codFolha,
                                     QWidget *parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_ui(ui)
    , m_itens(dm, hr, ui)
    , m_codFolha(codFolha)
{
    const QString legenda = QStringLiteral("Localizar Itens da Folha de Pagamento");
    setWindowTitle(legenda);
    auto *titulo = new QLabel(legenda, this);
    QFont fonte = titulo->font();
    fonte.setBold(true);
    titulo->setFont(fonte);

    CabecalhoFolha cabecalho;
    cabecalho.codigo = codFolha;
    guarded(m_ui, [&] {
        if (const std::optional<CabecalhoFolha> lido = m_itens.cabecalho(codFolha))
            cabecalho = *lido;
    });

    m_grade = criarGrade(QStringLiteral("Itens da Folha"),
                         {QStringLiteral("CPF"), QStringLiteral("Nome"), QStringLiteral("Tipo Cadastro"),
                          QStringLiteral("Bruto"), QStringLiteral("Função"), QStringLiteral("Qtd. Função"),
                          QStringLiteral("INSS"), QStringLiteral("IR"), QStringLiteral("Líquido"),
                          QStringLiteral("Forma")},
                         this);
    m_gradeConfigurada =
        ListSetup::install(m_grade, QStringLiteral("comprovantes_itens"),
                           {{SortAs::Digits, SortAs::Text, SortAs::Text, SortAs::Money, SortAs::Text,
                             SortAs::Money, SortAs::Money, SortAs::Money, SortAs::Money, SortAs::Text},
                            1});
    QLineEdit *filtro = m_gradeConfigurada->filterBox(this);

    m_busca = new CaixaBuscaItens(
        QStringLiteral("Localizar Item"),
        QStringLiteral("Digite um CPF e tecle Enter para localizar o registro correspondente."), this);
    connect(m_busca, &CaixaBuscaItens::buscar, this, &TfrmLocalizaItens::buscar);

    auto *individual = new QPushButton(QStringLiteral("Imprimir Comprovante Individual"), this);
    auto *todos = new QPushButton(QStringLiteral("Imprimir Todos Comprovantes"), this);
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
    connect(individual, &QPushButton::clicked, this, [this] {
        const QString cpf = cpfSelecionado();
        kelm::imprimirComprovanteIndividual(m_dm, m_ui, m_codFolha, cpf);
        if (!cpf.isEmpty())
            Q_EMIT imprimirComprovanteIndividual(m_codFolha, cpf);
    });
    connect(todos, &QPushButton::clicked, this, [this] {
        kelm::imprimirTodosComprovantes(m_dm, m_ui, m_codFolha);
        Q_EMIT imprimirTodosComprovantes(m_codFolha);
    });
    connect(fechar, &QPushButton::clicked, this, &TfrmLocalizaItens::closeRequested);
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, &TfrmLocalizaItens::closeRequested);
    // Ctrl+P prints the selected person's receipt.
    addFindShortcut(this, m_busca->caixa());
    addPrintShortcut(this, individual);

    auto *rodape = new QHBoxLayout;
    rodape->addWidget(m_busca, 1);
    for (QPushButton *button : {individual, todos, fechar}) {
        button->setAutoDefault(false);
        rodape->addWidget(button);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addWidget(criarCabecalhoFolha(cabecalho, this));
    layout->addWidget(filtro);
    layout->addWidget(m_grade, 1);
    layout->addLayout(rodape);

    carregar();
    setFocusProxy(m_busca->caixa());
}

QString TfrmLocalizaItens::cpfSelecionado() const
{
    return cpfAtual(m_grade);
}

void TfrmLocalizaItens::carregar()
{
    QList<ItemResumoLinha> linhas;
    guarded(m_ui, [&] { linhas = m_itens.itensResumo(m_codFolha); });
    m_grade->setRowCount(int(linhas.size()));
    for (int linha = 0; linha < linhas.size(); ++linha) {
        const ItemResumoLinha &i = linhas.at(linha);
        preencherLinha(m_grade, linha,
                       {i.cpf, i.nome, i.tipoCadastro, i.bruto.toString(), i.funcao, i.qtdFuncao.toString(),
                        i.inss.toString(), i.ir.toString(), i.liquido.toString(), i.formaPgto});
    }
    m_gradeConfigurada->rowsFilled();
    // The first item as the grid shows them.
    m_gradeConfigurada->selectDataRow(m_gradeConfigurada->dataRow(0));
}

void TfrmLocalizaItens::buscar(CaixaBuscaItens::Modo modo, const QString &texto)
{
    guarded(m_ui, [&] {
        if (modo == CaixaBuscaItens::Modo::Nome) {
            const std::optional<QString> cpf = m_itens.localizarNaFolhaPorNome(m_codFolha, texto);
            if (cpf && !selecionarCpf(m_grade, *cpf, m_gradeConfigurada))
                m_ui.error(QStringLiteral("Nome não encontrado na folha."));
        } else if (const std::optional<QString> cpf = m_itens.localizarNaFolhaPorCpf(m_codFolha, texto)) {
            selecionarCpf(m_grade, *cpf, m_gradeConfigurada);
        }
    });
}

void TfrmLocalizaItens::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The name box has the focus on arrival.
    m_busca->caixa()->setFocus();
}

} // namespace kelm
