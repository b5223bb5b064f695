#include "imports/ui/tfrmimportarpessoafolhapagamento.h"

#include "common/interaction.h"
#include "imports/importacaoplanilha.h"
#include "imports/ui/gradeplanilha.h"
#include "imports/ui/progressoimportacao.h"
#include "imports/ui/tfrmimportarcadastropessoal.h"
#include "widgets/guarded.h"
#include "widgets/windowkeys.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace kelm
{

TfrmImportarPessoaFolhaPagamento::TfrmImportarPessoaFolhaPagamento(TdmPrincipal &dm, Interaction &ui,
                                                                   int codFolha, QWidget *parent)
    : QDialog(parent)
    , m_ui(ui)
    , m_dados(std::make_unique<TdmImportarPessoaFolhaPagamento>(dm, ui, codFolha))
{
    setObjectName(QStringLiteral("FrmImportarPessoaFolhaPagamento"));
    setWindowTitle(TituloImportarPessoaFolhaPagamento);
    setGuidePage(this, QStringLiteral("importacoes"));
    setModal(true);

    auto *codigo = new QLineEdit(QString::number(codFolha), this);
    codigo->setReadOnly(true);
    codigo->setAccessibleName(QStringLiteral("Código:"));
    auto *nome = new QLineEdit(this);
    nome->setReadOnly(true);
    nome->setAccessibleName(QStringLiteral("Folha:"));
    guarded(m_ui, [&] { nome->setText(m_dados->nomeFolha()); });
    auto *folha = new QGroupBox(QStringLiteral("FOLHA DE PAGAMENTO"), this);
    auto *campos = new QFormLayout(folha);
    campos->addRow(QStringLiteral("Código:"), codigo);
    campos->addRow(QStringLiteral("Folha:"), nome);

    m_caminho = new QLineEdit(this);
    m_caminho->setReadOnly(true);
    m_caminho->setAccessibleName(NomeCaminhoPlanilha);
    auto *excel = new QPushButton(QStringLiteral("Excel"), this);
    connect(excel, &QPushButton::clicked, this, &TfrmImportarPessoaFolhaPagamento::escolherExcel);

    m_modelo = new QStandardItemModel(0, int(titulosItensFolha().size()), this);
    m_modelo->setHorizontalHeaderLabels(titulosItensFolha());
    auto *grade = new QTableView(this);
    grade->setModel(m_modelo);
    grade->setAccessibleName(NomeGradePlanilha);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_erros = new QListWidget(this);
    m_erros->setAccessibleName(NomeListaErros);
    m_total = new QLabel(NomeTotalErros, this);
    m_total->setAccessibleName(NomeTotalErros);
    m_confirmar = new QCheckBox(QStringLiteral("Confirmar importação"), this);

    auto *validar = new QPushButton(QStringLiteral("Validar / Importar"), this);
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
    m_botoes = {excel, validar, fechar};
    for (QPushButton *botao : std::as_const(m_botoes))
        botao->setAutoDefault(false);
    m_progresso = new ProgressoImportacao(*m_dados, this);
    connect(validar, &QPushButton::clicked, this, &TfrmImportarPessoaFolhaPagamento::validarImportar);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);

    auto *local = new QHBoxLayout;
    local->addWidget(new QLabel(NomeCaminhoPlanilha, this));
    local->addWidget(m_caminho, 1);
    local->addWidget(excel);
    auto *rodapeErros = new QHBoxLayout;
    rodapeErros->addWidget(new QLabel(NotaRegistroComErro, this));
    rodapeErros->addStretch();
    rodapeErros->addWidget(m_total);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(m_confirmar);
    botoes->addStretch();
    botoes->addWidget(validar);
    botoes->addWidget(fechar);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(folha);
    layout->addLayout(local);
    layout->addWidget(grade, 2);
    layout->addWidget(m_erros, 1);
    layout->addLayout(rodapeErros);
    layout->addWidget(m_progresso);
    layout->addLayout(botoes);
    resize(800, 620);
}

TfrmImportarPessoaFolhaPagamento::~TfrmImportarPessoaFolhaPagamento() = default;

void TfrmImportarPessoaFolhaPagamento::reject()
{
    // Closing while a run goes on stops the run first; the window closes after it.
    if (m_progresso->emAndamento()) {
        m_dados->cancelar();
        return;
    }
    QDialog::reject();
}

void TfrmImportarPessoaFolhaPagamento::fecharPlanilha()
{
    m_dados->fecharPlanilha();
    m_modelo->removeRows(0, m_modelo->rowCount());
}

void TfrmImportarPessoaFolhaPagamento::escolherExcel()
{
    fecharPlanilha();
    escolherPlanilha(*m_dados, m_ui, *m_caminho, *m_modelo);
}

void TfrmImportarPessoaFolhaPagamento::validarImportar()
{
    if (m_dados->planilhaAberta()) {
        m_erros->clear();
        m_total->setText(textoTotalErros(0));
    }
    for (QPushButton *botao : std::as_const(m_botoes))
        botao->setEnabled(false);
    m_progresso->iniciar(m_dados->totalLinhas());
    const auto resultado = m_dados->executar(m_confirmar->isChecked(),
                                             [this](int linha, const QStringList &novosErros, int total) {
                                                 m_erros->addItems(novosErros);
                                                 m_total->setText(textoTotalErros(total));
                                                 m_progresso->linhaTerminada(linha);
                                             });
    m_progresso->terminar();
    if (resultado.totalErros > resultado.erros.size())
        m_erros->addItem(textoErrosNaoListados(resultado.totalErros - int(resultado.erros.size())));
    for (QPushButton *botao : std::as_const(m_botoes))
        botao->setEnabled(true);
    if (resultado.situacao == TdmImportarPessoaFolhaPagamento::Situacao::Interrompida)
        fecharPlanilha();
}

} // namespace kelm
