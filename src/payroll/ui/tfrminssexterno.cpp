#include "payroll/ui/tfrminssexterno.h"

#include "common/interaction.h"
#include "payroll/tdmitemfolharegras.h"
#include "payroll/ui/tfrmfolhapag_campodata.h"
#include "payroll/ui/tfrmitensfolha_comum.h"
#include "session/tdmprincipal.h"
#include "util/dates.h"
#include "widgets/editbuttons.h"
#include "widgets/fieldsupport.h"
#include "widgets/guarded.h"
#include "widgets/listsetup.h"
#include "widgets/typingguard.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kelm
{

TfrmInssExterno::TfrmInssExterno(TdmPrincipal &dm, Interaction &ui, const QString &cpf, const QString &nome,
                                 QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_dm(dm)
    , m_ui(ui)
    , m_inss(dm, ui, cpf)
{
    setWindowTitle(QStringLiteral("Cadastro de Contribuições Externas - INSS"));
    const auto hoje = [&dm] { return dm.AgoraBanco().date(); };

    auto *pessoa = new QLabel(nome, this);
    m_data = new CampoData(hoje, this);
    m_data->setAccessibleName(CampoInssExterno::Filtro);
    setHint(m_data, QStringLiteral("Selecione a data e clique em Atualizar."));
    m_atualizar = new QPushButton(QStringLiteral("Atualizar"), this);
    connect(m_atualizar, &QPushButton::clicked, this, &TfrmInssExterno::atualizar);
    auto *filtro = new QHBoxLayout;
    filtro->addWidget(new QLabel(CampoInssExterno::Filtro, this));
    filtro->addWidget(m_data);
    filtro->addWidget(m_atualizar);
    filtro->addStretch();

    m_lista = criarGrade(QStringLiteral("Contribuições Externas"),
                         {CampoInssExterno::Origem, CampoInssExterno::Data, CampoInssExterno::ValorBruto,
                          QStringLiteral("Valor INSS Externo")},
                         this);
    setHint(m_lista, QStringLiteral("Clique duas vezes para editar."));
    m_listaConfigurada = ListSetup::install(m_lista, QStringLiteral("inss_externo"),
                                            {{SortAs::Text, SortAs::Date, SortAs::Money, SortAs::Money}, 0});
    connect(m_listaConfigurada, &ListSetup::currentDataRowChanged, this, &TfrmInssExterno::mostrarLinhaAtual);
    connect(m_lista, &QTableWidget::clicked, this, &TfrmInssExterno::atualizarExcluir);
    connect(m_lista, &QTableWidget::doubleClicked, this, &TfrmInssExterno::editarLinha);

    auto *campos = new QFormLayout;
    m_origem = new QLineEdit(this);
    setLengthLimit(m_origem, TamanhoOrigemInssExterno);
    convertTypedLetters(m_origem, LetterCase::Upper);
    addCaptionedRow(campos, CampoInssExterno::Origem, m_origem);
    m_dataPagamento = new CampoData(hoje, this);
    addCaptionedRow(campos, CampoInssExterno::Data, m_dataPagamento);
    m_bruto = new QLineEdit(this);
    aceitarSomenteValores(m_bruto);
    addCaptionedRow(campos, CampoInssExterno::ValorBruto, m_bruto);
    m_valorInss = new QLineEdit(this);
    aceitarSomenteValores(m_valorInss);
    addCaptionedRow(campos, CampoInssExterno::Inss, m_valorInss);

    m_adicionar = new QPushButton(QStringLiteral("Adicionar"), this);
    m_salvar = new QPushButton(QStringLiteral("Salvar"), this);
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    m_excluir = new QPushButton(QStringLiteral("Excluir"), this);
    m_fechar = new QPushButton(QStringLiteral("Fechar"), this);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    for (QPushButton *button : {m_adicionar, m_salvar, m_cancelar, m_excluir, m_fechar}) {
        button->setAutoDefault(false);
        botoes->addWidget(button);
    }
    connect(m_adicionar, &QPushButton::clicked, this, &TfrmInssExterno::adicionar);
    connect(m_salvar, &QPushButton::clicked, this, &TfrmInssExterno::salvar);
    connect(m_cancelar, &QPushButton::clicked, this, &TfrmInssExterno::cancelar);
    connect(m_excluir, &QPushButton::clicked, this, &TfrmInssExterno::excluir);
    connect(m_fechar, &QPushButton::clicked, this, &TfrmInssExterno::fechar);
    addDialogEditShortcuts(this, m_salvar, m_cancelar);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pessoa);
    layout->addLayout(filtro);
    layout->addWidget(m_lista, 1);
    layout->addLayout(campos);
    layout->addLayout(botoes);

    // It opens on the current month.
    definirEstado(false);
    m_data->setDate(hoje());
    atualizar();
    resize(640, 480);
}

void TfrmInssExterno::atualizar()
{
    const QDate filtro = m_data->date();
    if (!filtro.isValid()) {
        // The module shows the message; the cursor goes back to the date.
        m_inss.listar(filtro);
        m_data->setFocus();
        return;
    }
    m_filtro = filtro;
    recarregar();
}

void TfrmInssExterno::recarregar()
{
    if (!guarded(m_ui, [&] { m_linhas = m_inss.listar(m_filtro).value_or(QList<RecebimentoExterno>()); }))
        m_linhas.clear();
    m_lista->clearContents();
    m_lista->setRowCount(int(m_linhas.size()));
    for (int linha = 0; linha < m_linhas.size(); ++linha) {
        const RecebimentoExterno &r = m_linhas.at(linha);
        preencherLinha(m_lista, linha,
                       {r.origem, dates::toDisplay(r.data), r.valorBruto.toString(),
                        r.inss ? r.inss->toString() : QString()});
    }
    m_listaConfigurada->rowsFilled();
    // The first row as the list shows them.
    m_listaConfigurada->selectDataRow(m_listaConfigurada->dataRow(0));
}

std::optional<RecebimentoExterno> TfrmInssExterno::linhaAtual() const
{
    const int linha = m_listaConfigurada->currentDataRow();
    if (linha < 0 || linha >= m_linhas.size())
        return std::nullopt;
    return m_linhas.at(linha);
}

void TfrmInssExterno::mostrarLinhaAtual()
{
    if (m_editando)
        return;
    const RecebimentoExterno r = linhaAtual().value_or(RecebimentoExterno{});
    m_origem->setText(r.origem);
    m_dataPagamento->setDate(r.data);
    m_bruto->setText(r.id ? textoValorEdicao(r.valorBruto) : QString());
    m_valorInss->setText(r.inss ? textoValorEdicao(*r.inss) : QString());
    atualizarExcluir();
}

void TfrmInssExterno::atualizarExcluir()
{
    const std::optional<RecebimentoExterno> r = linhaAtual();
    m_excluir->setEnabled(!m_editando && r && !r->origem.isEmpty());
}

void TfrmInssExterno::definirEstado(bool editando)
{
    for (QWidget *campo : std::initializer_list<QWidget *>{m_origem, m_dataPagamento, m_bruto, m_valorInss})
        campo->setEnabled(editando);
    // The description field shows the state at a glance: white while editing, grey otherwise.
    m_origem->setStyleSheet(editando ? QStringLiteral("background-color: white;")
                                     : QStringLiteral("background-color: #d4d0c8;"));
    for (QWidget *w : std::initializer_list<QWidget *>{m_data, m_atualizar, m_fechar, m_adicionar, m_lista})
        w->setEnabled(!editando);
    m_salvar->setEnabled(editando);
    m_cancelar->setEnabled(editando);
    atualizarExcluir();
}

void TfrmInssExterno::adicionar()
{
    m_editando = RecebimentoExterno{};
    m_origem->clear();
    m_dataPagamento->clear();
    m_bruto->clear();
    m_valorInss->clear();
    definirEstado(true);
    m_origem->setFocus();
}

void TfrmInssExterno::editarLinha()
{
    const std::optional<RecebimentoExterno> r = linhaAtual();
    if (!r || m_editando)
        return;
    m_editando = r;
    definirEstado(true);
    m_origem->setFocus();
}

RecebimentoExterno TfrmInssExterno::linhaDosCampos() const
{
    RecebimentoExterno r;
    if (m_editando)
        r.id = m_editando->id;
    r.origem = m_origem->text();
    r.data = m_dataPagamento->date();
    r.valorBruto = lerValorDigitado(m_bruto->text()).value_or(Money());
    if (!m_valorInss->text().trimmed().isEmpty())
        r.inss = lerValorDigitado(m_valorInss->text());
    return r;
}

void TfrmInssExterno::salvar()
{
    if (!m_editando)
        return;
    RecebimentoExterno r = linhaDosCampos();
    if (m_inss.salvar(r) == GravacaoInssExterno::Continua)
        return;
    m_editando.reset();
    definirEstado(false);
    recarregar();
}

void TfrmInssExterno::cancelar()
{
    m_editando.reset();
    definirEstado(false);
    mostrarLinhaAtual();
}

void TfrmInssExterno::excluir()
{
    const std::optional<RecebimentoExterno> r = linhaAtual();
    if (m_editando || !r || r->origem.isEmpty())
        return;
    if (m_inss.excluir(*r))
        recarregar();
}

void TfrmInssExterno::fechar()
{
    if (m_editando) {
        RecebimentoExterno r = linhaDosCampos();
        m_inss.salvarAoFechar(r);
        m_editando.reset();
    }
    QDialog::accept();
}

void TfrmInssExterno::reject()
{
    if (m_fechar->isEnabled())
        fechar();
}

} // namespace kelm
