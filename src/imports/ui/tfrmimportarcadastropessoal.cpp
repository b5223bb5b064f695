#include "imports/ui/tfrmimportarcadastropessoal.h"

#include "common/interaction.h"
#include "db/dberror.h"
#include "imports/importacaoplanilha.h"
#include "imports/ui/gradeplanilha.h"
#include "imports/ui/progressoimportacao.h"
#include "widgets/windowkeys.h"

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
               "<h3>Arquivos aceitos</h3>"
               "<p>Planilhas do Excel (.xlsx e .xls), do LibreOffice (.ods) e arquivos de texto .csv, como o "
               "Google Forms e os programas de planilha exportam. Um .csv pode ter as colunas separadas por "
               "ponto e vírgula ou por vírgula. Não é preciso converter, renomear nem preparar o arquivo.</p>"
               "<h3>Qual planilha é lida</h3>"
               "<p>A planilha chamada MERQ, se houver; senão, a única planilha do arquivo. Se o arquivo "
               "tiver "
               "várias planilhas e nenhuma se chamar MERQ, a mensagem de erro diz quais são.</p>"
               "<h3>Títulos das colunas</h3>"
               "<p>A primeira linha traz os títulos. São lidas as colunas:<br><b>%1</b></p>"
               "<p>Maiúsculas e minúsculas, acentos e espaços antes ou depois do título não importam "
               "(\"Órgão Exp\" vale \"ORGAO EXP\"). A ordem das colunas não importa e colunas a mais são "
               "ignoradas; faltando uma delas, o arquivo não é aberto e a mensagem diz qual falta.</p>"
               "<h3>Números</h3>"
               "<p>Quando a planilha guardou o CPF, o INSS (PIS/NIT) ou a agência como número, os zeros à "
               "esquerda perdidos voltam: o CPF e o INSS são lidos com 11 dígitos e a agência com 4; um CPF "
               "mostrado como 5,29982E+10 é lido com todos os dígitos. Um número com fração ou negativo não "
               "é "
               "CPF: é lido como aparece e a validação o recusa. Num .csv os valores são lidos como estão "
               "escritos.</p>"
               "<h3>Exemplo</h3>"
               "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">"
               "<tr><th>Nome</th><th>CPF</th><th>Identidade</th><th>Órgão Exp</th><th>Banco</th>"
               "<th>Agência sem DV</th><th>Conta</th><th>DV Conta</th><th>...</th></tr>"
               "<tr><td>Maria da Silva</td><td>01234567890</td><td>MG-12.345.678</td><td>SSP</td>"
               "<td>001</td><td>0123</td><td>12345</td><td>6</td><td>...</td></tr>"
               "<tr><td>João Souza</td><td>52998224725</td><td>1234567</td><td>PC</td>"
               "<td>237</td><td>4567</td><td>98765</td><td>0</td><td>...</td></tr>"
               "</table>"
               "<p>As linhas com erro são listadas e não são importadas; com \"Confirmar Importação\" "
               "marcado, as demais são gravadas.</p>")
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
    setGuidePage(this, QStringLiteral("importacoes"));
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
    m_botoes = {excel, validar, fechar};
    for (QPushButton *botao : {excel, validar, ajuda, fechar})
        botao->setAutoDefault(false);
    m_progresso = new ProgressoImportacao(*m_dados, this);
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
    layout->addWidget(m_progresso);
    layout->addLayout(botoes);
    resize(1000, 680);
}

TfrmImportarCadastroPessoal::~TfrmImportarCadastroPessoal() = default;

void TfrmImportarCadastroPessoal::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_aberta)
        return;
    m_aberta = true;
    try {
        m_dados->abrir();
    } catch (const DbError &erro) {
        m_ui.error(QStringLiteral("Ocorreu o seguinte erro: ") + erro.message() +
                   QStringLiteral(" A conexão com o banco de dados não pode ser realizada."));
        // Nothing can be read or written: only "Fechar" stays.
        for (QPushButton *botao : std::as_const(m_botoes))
            botao->setEnabled(botao->text() == QStringLiteral("Fechar"));
    }
}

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

void TfrmImportarCadastroPessoal::mostrarErros(const QStringList &erros, int total)
{
    m_erros->clear();
    m_erros->addItems(erros);
    m_total->setText(textoTotalErros(total));
}

void TfrmImportarCadastroPessoal::reject()
{
    // Closing while a run goes on stops the run first; the window closes after it.
    if (m_progresso->emAndamento()) {
        m_dados->cancelar();
        return;
    }
    QDialog::reject();
}

void TfrmImportarCadastroPessoal::validarImportar()
{
    for (QPushButton *botao : std::as_const(m_botoes))
        botao->setEnabled(false);
    m_progresso->iniciar(m_dados->totalLinhas());
    bool primeira = true;
    const auto resultado =
        m_dados->executar(m_confirmar->isChecked(), [&](int linha, const QStringList &novosErros, int total) {
            if (primeira)
                m_erros->clear();
            primeira = false;
            m_erros->addItems(novosErros);
            m_total->setText(textoTotalErros(total));
            m_progresso->linhaTerminada(linha);
        });
    m_progresso->terminar();
    for (QPushButton *botao : std::as_const(m_botoes))
        botao->setEnabled(true);
    switch (resultado.situacao) {
    case TdmImportarCadastroPessoal::Situacao::NaoIniciada:
        return;
    case TdmImportarCadastroPessoal::Situacao::Concluida:
        mostrarErros(resultado.errosListados(), resultado.totalErros);
        // Every write needs a fresh confirmation.
        m_confirmar->setChecked(false);
        return;
    case TdmImportarCadastroPessoal::Situacao::Interrompida:
        mostrarErros(resultado.errosListados(), resultado.totalErros);
        fecharPlanilha();
        return;
    case TdmImportarCadastroPessoal::Situacao::Cancelada:
        mostrarErros(resultado.errosListados(), resultado.totalErros);
        m_confirmar->setChecked(false);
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
