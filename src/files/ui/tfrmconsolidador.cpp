#include "files/ui/tfrmconsolidador.h"

#include "common/interaction.h"
#include "files/consolidador.h"
#include "files/ui/tfrmdividirconsolidador.h"
#include "session/tdmprincipal.h"
#include "widgets/fieldsupport.h"
#include "widgets/listsetup.h"
#include "widgets/mdichild.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace kelm
{

namespace
{

// Messages go on to the window's Interaction; the progress shows in the window's own bar.
class ProgressoNaJanela : public ForwardingInteraction
{
public:
    ProgressoNaJanela(Interaction &ui, QProgressBar *bar)
        : ForwardingInteraction(ui)
        , m_bar(bar)
    {
    }

    void progressBegin(const QString &, int maximum) override
    {
        m_bar->setRange(0, maximum);
        m_bar->setValue(0);
    }
    void progressStep(int value) override
    {
        m_bar->setValue(value);
        // Repaint now and then: the export runs on this thread.
        if (value % 256 == 0)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    QProgressBar *m_bar;
};

enum Coluna { ColunaCodigo, ColunaNome, ColunaProcesso, ColunaProjeto };

} // namespace

TfrmConsolidador::TfrmConsolidador(TdmPrincipal &dm, Interaction &ui, QWidget *parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_ui(ui)
{
    setWindowTitle(QStringLiteral("Gerar Arquivo para o Consolidador"));

    auto *atencao = new QLabel(QStringLiteral(" ATENÇÃO: "), this);
    QFont negrito = atencao->font();
    negrito.setBold(true);
    atencao->setFont(negrito);
    auto *notas = new QVBoxLayout;
    notas->addWidget(atencao);
    notas->addWidget(
        new QLabel(QStringLiteral("- A Folha de Pagamento precisa estar associada ao Projeto."), this));
    notas->addWidget(
        new QLabel(QStringLiteral("- Verifique se o n° do Processo está cadastrado corretamente."), this));

    m_model = new QStandardItemModel(0, 4, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Nome da Folha"),
                                        QStringLiteral("Processo"), QStringLiteral("Projeto associado")});
    m_grade = new QTableView(this);
    m_grade->setAccessibleName(QStringLiteral("Folhas de Pagamento"));
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grade->verticalHeader()->hide();
    m_gradeConfigurada =
        ListSetup::install(m_grade, m_model, QStringLiteral("consolidador_folhas"),
                           {{SortAs::Number, SortAs::Text, SortAs::Text, SortAs::Text}, ColunaNome});
    setHint(m_grade, QStringLiteral("Selecione a Folha e clique no botão Gerar Arquivo."));

    auto *gerarArquivo = new QPushButton(QStringLiteral("Gerar Arquivo"), this);
    auto *dividirArquivo = new QPushButton(QStringLiteral("Dividir Arquivo"), this);
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
    connect(gerarArquivo, &QPushButton::clicked, this, [this] { gerar(1); });
    connect(dividirArquivo, &QPushButton::clicked, this, &TfrmConsolidador::dividir);
    connect(fechar, &QPushButton::clicked, this, [this] { closeMdiChild(this); });

    m_progresso = new QProgressBar(this);
    m_progresso->setAccessibleName(QStringLiteral("Progresso"));
    m_progresso->setRange(0, 1);
    m_progresso->setValue(0);

    auto *botoes = new QHBoxLayout;
    botoes->addWidget(gerarArquivo);
    botoes->addWidget(dividirArquivo);
    botoes->addWidget(m_progresso, 1);
    botoes->addWidget(fechar);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(notas);
    layout->addWidget(m_grade, 1);
    layout->addLayout(botoes);

    atualizar();
}

void TfrmConsolidador::atualizar()
{
    GeradorConsolidador gerador(m_dm, m_ui);
    m_folhas = gerador.folhas();
    m_model->removeRows(0, m_model->rowCount());
    for (const consolidador::FolhaProjeto &folha : std::as_const(m_folhas)) {
        QList<QStandardItem *> linha{new QStandardItem(QString::number(folha.codigo)),
                                     new QStandardItem(folha.nome), new QStandardItem(folha.processo),
                                     new QStandardItem(folha.projeto)};
        linha.first()->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_model->appendRow(linha);
    }
    m_gradeConfigurada->rowsFilled();
    // The last sheet as the grid shows them.
    m_gradeConfigurada->selectDataRow(m_gradeConfigurada->dataRow(int(m_folhas.size()) - 1));
}

std::optional<consolidador::FolhaProjeto> TfrmConsolidador::selecionada() const
{
    const int row = m_gradeConfigurada->currentDataRow();
    if (row < 0 || row >= m_folhas.size())
        return std::nullopt;
    return m_folhas.at(row);
}

void TfrmConsolidador::gerar(int arquivos)
{
    const auto folha = selecionada();
    if (!folha) {
        m_ui.warning(consolidador::FolhaSemRegistros);
        return;
    }
    ProgressoNaJanela ui(m_ui, m_progresso);
    GeradorConsolidador(m_dm, ui).gerar(*folha, arquivos);
}

void TfrmConsolidador::dividir()
{
    const auto folha = selecionada();
    const int total = folha ? GeradorConsolidador(m_dm, m_ui).totalRegistros(folha->codigo) : 0;
    const auto arquivos = TfrmDividirConsolidador::perguntar(total, m_ui, this);
    if (!arquivos) {
        m_ui.warning(consolidador::GeracaoCancelada);
        return;
    }
    gerar(*arquivos);
}

void TfrmConsolidador::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        Q_EMIT fechado();
}

} // namespace kelm
