#include "imports/ui/tfrmimportarcadastropessoal.h"

#include "common/interaction.h"
#include "db/dberror.h"
#include "imports/importacaoplanilha.h"
#include "imports/ui/gradeplanilha.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace kelm
{

namespace
{

QString textoAjuda()
{
    const QString titulos = titulosCadastroPessoal().join(QStringLiteral(" ; "));
    return QStringLiteral(
               "<h3>Preparar Planilha Excel Originada do Google Forms:</h3>"
               "<ol>"
               "<li>Abra o arquivo .xlsx exportado do formulário.</li>"
               "<li>Salve-o como \"Pasta de Trabalho do Excel 97-2003\" (.xls).</li>"
               "<li>Selecione todos os dados.</li>"
               "<li>Limpe os formatos.</li>"
               "<li>Renomeie a planilha de Plan1 para MERQ.</li>"
               "<li>Renomeie o título de cada coluna para:<br><b>%1</b><br>"
               "Obs: As letras podem ser maiúsculas ou minúsculas! Não usar acentuação!</li>"
               "<li>Adicione as colunas que estiverem faltando.</li>"
               "<li>Exclua as colunas que não forem necessárias.</li>"
               "<li>Salve.</li>"
               "</ol>"
               "<h3>Adicionar Apóstrofo na Planilha Excel:</h3>"
               "<p>O apóstrofo faz o Excel guardar números como texto, e assim o CPF mantém os zeros à "
               "esquerda.</p>"
               "<ol>"
               "<li>Selecione as células.</li>"
               "<li>Abra o editor de macros (Alt+F11).</li>"
               "<li>Cole a macro abaixo:<pre>Sub AdicionarApostrofo()\n"
               "    Dim celula As Range\n"
               "    For Each celula In Selection\n"
               "        celula.Value = \"'\" &amp; celula.Value\n"
               "    Next celula\n"
               "End Sub</pre></li>"
               "<li>Execute a macro (F5).</li>"
               "<li>Salve.</li>"
               "</ol>")
        .arg(titulos);
}

} // namespace

TfrmImportarCadastroPessoal::TfrmImportarCadastroPessoal(TdmPrincipal &dm, HrDirectory &hr, Interaction &ui,
                                                         QWidget *parent)
    : QDialog(parent)
    , m_ui(ui)
    , m_dados(std::make_unique<TdmImportarCadastroPessoal>(dm, hr, ui))
{
    setObjectName(QStringLiteral("frmImportarCadastroPessoal"));
    setWindowTitle(TituloImportarCadastroPessoal);
    setModal(true);

    m_caminho = new QLineEdit(this);
    m_caminho->setReadOnly(true);
    m_caminho->setAccessibleName(NomeCaminhoPlanilha);
    auto *excel = new QPushButton(QStringLiteral("Excel"), this);
    connect(excel, &QPushButton::clicked, this, &TfrmImportarCadastroPessoal::escolherExcel);

    m_modelo = new QStandardItemModel(0, int(titulosCadastroPessoal().size()), this);
    m_modelo->setHorizontalHeaderLabels(titulosCadastroPessoal());
    m_grade = new QTableView(this);
    m_grade->setModel(m_modelo);
    m_grade->setAccessibleName(NomeGradePlanilha);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);

    m_tipos = new QListWidget(this);
    m_tipos->setAccessibleName(NomeListaTipos);
    connect(m_tipos, &QListWidget::itemClicked, this, &TfrmImportarCadastroPessoal::tipoClicado);
    m_tipoSelecionado = new QLineEdit(this);
    m_tipoSelecionado->setReadOnly(true);
    m_tipoSelecionado->setAccessibleName(NomeTipoSelecionado);

    m_erros = new QListWidget(this);
    m_erros->setAccessibleName(NomeListaErros);
    m_total = new QLabel(NomeTotalErros, this);
    m_total->setAccessibleName(NomeTotalErros);
    auto *nota = new QLabel(NotaRegistroComErro, this);
    m_confirmar = new QCheckBox(QStringLiteral("Confirmar Importação"), this);

    auto *validar = new QPushButton(QStringLiteral("Validar / Importar"), this);
    auto *ajuda = new QPushButton(this);
    ajuda->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    ajuda->setAccessibleName(NomeBotaoAjuda);
    ajuda->setToolTip(TituloAjudaImportarCadastroPessoal);
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
    for (QPushButton *botao : {excel, validar, ajuda, fechar})
        botao->setAutoDefault(false);
    connect(validar, &QPushButton::clicked, this, &TfrmImportarCadastroPessoal::validarImportar);
    connect(ajuda, &QPushButton::clicked, this, &TfrmImportarCadastroPessoal::mostrarAjuda);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);

    auto *local = new QHBoxLayout;
    local->addWidget(new QLabel(NomeCaminhoPlanilha, this));
    local->addWidget(m_caminho, 1);
    local->addWidget(excel);

    auto *tipos = new QVBoxLayout;
    tipos->addWidget(new QLabel(NomeListaTipos, this));
    tipos->addWidget(m_tipos, 1);
    tipos->addWidget(new QLabel(NomeTipoSelecionado, this));
    tipos->addWidget(m_tipoSelecionado);

    auto *erros = new QVBoxLayout;
    erros->addWidget(m_erros, 1);
    auto *rodapeErros = new QHBoxLayout;
    rodapeErros->addWidget(nota);
    rodapeErros->addStretch();
    rodapeErros->addWidget(m_total);
    erros->addLayout(rodapeErros);

    auto *baixo = new QHBoxLayout;
    baixo->addLayout(tipos, 1);
    baixo->addLayout(erros, 2);

    auto *botoes = new QHBoxLayout;
    botoes->addWidget(m_confirmar);
    botoes->addStretch();
    botoes->addWidget(validar);
    botoes->addWidget(ajuda);
    botoes->addWidget(fechar);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(local);
    layout->addWidget(m_grade, 2);
    layout->addLayout(baixo, 1);
    layout->addLayout(botoes);
    resize(1000, 680);
}

TfrmImportarCadastroPessoal::~TfrmImportarCadastroPessoal() = default;

void TfrmImportarCadastroPessoal::fecharPlanilha()
{
    m_dados->fecharPlanilha();
    m_modelo->removeRows(0, m_modelo->rowCount());
    m_tipos->clear();
}

void TfrmImportarCadastroPessoal::escolherExcel()
{
    fecharPlanilha();
    if (!escolherPlanilha(*m_dados, m_ui, *m_caminho, *m_modelo))
        return;
    // The type list opens with the workbook: when it cannot be read the choice of file fails
    // as a whole and the spreadsheet stays closed.
    try {
        m_tipos->addItems(m_dados->tiposCadastro());
    } catch (const DbError &erro) {
        m_ui.plain(mensagemErroArquivoExcel(erro.message()));
        fecharPlanilha();
    }
}

void TfrmImportarCadastroPessoal::tipoClicado(QListWidgetItem *item)
{
    if (!item)
        return;
    if (!m_dados->selecionarTipo(item->text())) {
        m_tipos->setCurrentRow(0);
        return;
    }
    m_tipoSelecionado->setText(m_dados->tipoSelecionado());
}

void TfrmImportarCadastroPessoal::mostrarErros(const QStringList &erros)
{
    m_erros->clear();
    m_erros->addItems(erros);
    m_total->setText(textoTotalErros(int(erros.size())));
}

void TfrmImportarCadastroPessoal::validarImportar()
{
    const auto resultado = m_dados->executar(m_confirmar->isChecked(),
                                             [this](int linha, const QStringList &novosErros, int total) {
                                                 if (linha == 0)
                                                     m_erros->clear();
                                                 m_erros->addItems(novosErros);
                                                 m_total->setText(textoTotalErros(total));
                                             });
    switch (resultado.situacao) {
    case TdmImportarCadastroPessoal::Situacao::NaoIniciada:
        return;
    case TdmImportarCadastroPessoal::Situacao::Concluida:
        mostrarErros(resultado.erros);
        // Every write needs a fresh confirmation.
        m_confirmar->setChecked(false);
        return;
    case TdmImportarCadastroPessoal::Situacao::Interrompida:
        mostrarErros(resultado.erros);
        fecharPlanilha();
        return;
    }
}

void TfrmImportarCadastroPessoal::mostrarAjuda()
{
    if (m_ajuda) {
        m_ajuda->raise();
        m_ajuda->activateWindow();
        return;
    }
    m_ajuda = new QDialog(this);
    m_ajuda->setAttribute(Qt::WA_DeleteOnClose);
    m_ajuda->setWindowTitle(TituloAjudaImportarCadastroPessoal);
    auto *texto = new QTextBrowser(m_ajuda);
    texto->setHtml(textoAjuda());
    auto *layout = new QVBoxLayout(m_ajuda);
    layout->addWidget(texto);
    m_ajuda->resize(640, 560);
    m_ajuda->show();
}

} // namespace kelm
