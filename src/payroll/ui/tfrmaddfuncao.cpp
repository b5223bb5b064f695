#include "payroll/ui/tfrmaddfuncao.h"

#include "common/interaction.h"
#include "payroll/ui/tfrminssexterno.h"
#include "payroll/ui/tfrmitensfolha_comum.h"
#include "registers/ui/tfrmajudatipocadastro.h"
#include "widgets/editbuttons.h"
#include "widgets/fieldsupport.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelm
{

TfrmAddFuncao::TfrmAddFuncao(TdmPrincipal &dm, Interaction &ui, const QList<FuncaoItem> &funcoes,
                             const PessoaItem &pessoa, const std::optional<ItemFolha> &item, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_dm(dm)
    , m_ui(ui)
    , m_funcoes(funcoes)
    , m_pessoa(pessoa)
    , m_adicionando(!item)
{
    setWindowTitle(m_adicionando ? QStringLiteral("Adicionar Item à Folha de Pagamento")
                                 : QStringLiteral("Editar item da folha"));

    auto *ajuda = new QPushButton(QStringLiteral("Tipo Cadastro"), this);
    m_recebimentoExterno = new QPushButton(QStringLiteral("Recebimento Externo"), this);
    auto *salvar = new QPushButton(QStringLiteral("Salvar"), this);
    auto *cancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    for (QPushButton *button : {ajuda, m_recebimentoExterno, cancelar})
        button->setAutoDefault(false);
    salvar->setDefault(true);
    m_recebimentoExterno->setEnabled(!m_adicionando);
    connect(ajuda, &QPushButton::clicked, this, &TfrmAddFuncao::abrirAjuda);
    connect(m_recebimentoExterno, &QPushButton::clicked, this, &TfrmAddFuncao::abrirRecebimentoExterno);
    connect(salvar, &QPushButton::clicked, this, &TfrmAddFuncao::salvar);
    addDialogEditShortcuts(this, salvar, nullptr);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto *botoes = new QHBoxLayout;
    botoes->addWidget(ajuda);
    botoes->addWidget(m_recebimentoExterno);
    botoes->addStretch();
    botoes->addWidget(salvar);
    botoes->addWidget(cancelar);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(criarCampos());
    layout->addLayout(botoes);

    // What the dialog opens with: the person's register on add, the item on edit.
    m_tipo->setCurrentIndex(
        m_tipo->findText(item ? item->tipoCadastro : pessoa.tipoCadastro, Qt::MatchExactly));
    if (item && item->funcao != FuncaoNenhuma) {
        m_porFuncao->setChecked(true);
        m_funcao->setCurrentIndex(m_funcao->findText(item->funcao, Qt::MatchExactly));
        m_qtd->setText(textoValorEdicao(item->qtdFuncao));
        m_valorUnidade = item->valUnidade;
        m_total = item->bruto;
    } else {
        m_porValor->setChecked(true);
        if (item)
            m_valor->setText(textoValorEdicao(item->bruto));
        m_qtd->setText(QStringLiteral("1"));
        m_total = Money();
    }
    escolherMetodo(m_porFuncao->isChecked() ? MetodoPagamento::PorFuncao : MetodoPagamento::PorValor);
    m_auxilio->setText(textoValorEdicao(item ? item->auxilioAlimentacao : pessoa.auxilioAlimentacao));
    mostrarValores();
    m_carregando = false;
    m_tipo->setFocus();
}

QWidget *TfrmAddFuncao::criarCampos()
{
    auto *campos = new QWidget(this);
    auto *form = new QFormLayout;
    auto *nome = new QLineEdit(m_pessoa.nome, campos);
    nome->setReadOnly(true);
    nome->setFocusPolicy(Qt::NoFocus);
    addCaptionedRow(form, CampoItem::Nome, nome);
    m_tipo = new QComboBox(campos);
    m_tipo->addItems(tiposCadastroItem());
    addCaptionedRow(form, CampoItem::TipoCadastro, m_tipo);

    auto *metodo = new QGroupBox(QStringLiteral(" Método de Pagamento "), campos);
    m_porValor = new QRadioButton(QStringLiteral("Por Valor"), metodo);
    m_porFuncao = new QRadioButton(QStringLiteral("Por Função"), metodo);
    auto *metodoLayout = new QHBoxLayout(metodo);
    metodoLayout->addWidget(m_porValor);
    metodoLayout->addWidget(m_porFuncao);
    metodoLayout->addStretch();
    connect(m_porFuncao, &QRadioButton::toggled, this, [this](bool porFuncao) {
        escolherMetodo(porFuncao ? MetodoPagamento::PorFuncao : MetodoPagamento::PorValor);
    });

    m_camposValor = new QWidget(campos);
    auto *valorForm = new QFormLayout(m_camposValor);
    valorForm->setContentsMargins(0, 0, 0, 0);
    m_valor = new QLineEdit(m_camposValor);
    aceitarSomenteValores(m_valor);
    addCaptionedRow(valorForm, CampoItem::ValorPagamento, m_valor);

    m_camposFuncao = new QWidget(campos);
    auto *funcaoForm = new QFormLayout(m_camposFuncao);
    funcaoForm->setContentsMargins(0, 0, 0, 0);
    m_funcao = new QComboBox(m_camposFuncao);
    for (const FuncaoItem &funcao : std::as_const(m_funcoes))
        m_funcao->addItem(funcao.nome);
    m_funcao->setCurrentIndex(-1);
    connect(m_funcao, &QComboBox::currentIndexChanged, this, &TfrmAddFuncao::funcaoEscolhida);
    addCaptionedRow(funcaoForm, CampoItem::Funcao, m_funcao);
    m_qtd = new QLineEdit(m_camposFuncao);
    aceitarSomenteValores(m_qtd);
    connect(m_qtd, &QLineEdit::textChanged, this, &TfrmAddFuncao::recalcularTotal);
    addCaptionedRow(funcaoForm, CampoItem::QtdFuncao, m_qtd);
    m_valUnid = new QLineEdit(m_camposFuncao);
    m_valUnid->setReadOnly(true);
    addCaptionedRow(funcaoForm, CampoItem::ValUnidFuncao, m_valUnid);
    m_totalCampo = new QLineEdit(m_camposFuncao);
    m_totalCampo->setReadOnly(true);
    addCaptionedRow(funcaoForm, CampoItem::Total, m_totalCampo);

    auto *auxilioForm = new QFormLayout;
    m_auxilio = new QLineEdit(campos);
    aceitarSomenteValores(m_auxilio);
    auto *redefinir = new QToolButton(campos);
    redefinir->setText(QStringLiteral("Redefinir o Auxílio Alimentação"));
    setHint(redefinir, QStringLiteral("Redefinir o Auxílio Alimentação"));
    connect(redefinir, &QToolButton::clicked, this, &TfrmAddFuncao::redefinirAuxilio);
    auto *auxilioLinha = new QHBoxLayout;
    auxilioLinha->addWidget(m_auxilio, 1);
    auxilioLinha->addWidget(redefinir);
    // The row holds the edit and its button; the caption names the edit.
    m_auxilio->setAccessibleName(CampoItem::AuxilioAlimentacao);
    auto *rotuloAuxilio = new QLabel(CampoItem::AuxilioAlimentacao, campos);
    rotuloAuxilio->setBuddy(m_auxilio);
    auxilioForm->addRow(rotuloAuxilio, auxilioLinha);

    auto *layout = new QVBoxLayout(campos);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(form);
    layout->addWidget(metodo);
    layout->addWidget(m_camposValor);
    layout->addWidget(m_camposFuncao);
    layout->addLayout(auxilioForm);
    return campos;
}

void TfrmAddFuncao::escolherMetodo(MetodoPagamento metodo)
{
    const bool porFuncao = metodo == MetodoPagamento::PorFuncao;
    m_camposValor->setVisible(!porFuncao);
    m_camposFuncao->setVisible(porFuncao);
    // Choosing the method by hand starts the quantity at one.
    if (porFuncao && !m_carregando)
        m_qtd->setText(QStringLiteral("1"));
}

void TfrmAddFuncao::funcaoEscolhida()
{
    if (m_carregando)
        return;
    const QString nome = m_funcao->currentText();
    m_valorUnidade = Money();
    for (const FuncaoItem &funcao : std::as_const(m_funcoes)) {
        if (funcao.nome == nome) {
            m_valorUnidade = funcao.valorUnidade;
            break;
        }
    }
    recalcularTotal();
}

void TfrmAddFuncao::recalcularTotal()
{
    if (m_carregando)
        return;
    m_total = totalFuncao(lerValorDigitado(m_qtd->text()).value_or(Money()), m_valorUnidade);
    mostrarValores();
}

void TfrmAddFuncao::mostrarValores()
{
    m_valUnid->setText(textoValorEdicao(m_valorUnidade));
    m_totalCampo->setText(m_total ? textoValorEdicao(*m_total) : QString());
}

void TfrmAddFuncao::redefinirAuxilio()
{
    if (m_ui.confirm(perguntaRedefinirAuxilio(m_pessoa.auxilioAlimentacao)))
        m_auxilio->setText(textoValorEdicao(m_pessoa.auxilioAlimentacao));
}

void TfrmAddFuncao::abrirAjuda()
{
    if (!m_ajuda) {
        m_ajuda = new TfrmAjudaTipoCadastro(this);
        m_ajuda->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_ajuda->show();
    m_ajuda->raise();
    m_ajuda->activateWindow();
}

void TfrmAddFuncao::abrirRecebimentoExterno()
{
    if (m_adicionando)
        return;
    TfrmInssExterno janela(m_dm, m_ui, m_pessoa.cpf, m_pessoa.nome, this);
    janela.exec();
}

EntradaItem TfrmAddFuncao::entrada() const
{
    EntradaItem entrada;
    if (m_tipo->currentIndex() >= 0)
        entrada.tipoCadastro = m_tipo->currentText();
    entrada.metodo = m_porFuncao->isChecked() ? MetodoPagamento::PorFuncao : MetodoPagamento::PorValor;
    entrada.valor = lerValorDigitado(m_valor->text()).value_or(Money());
    entrada.funcao = m_funcao->currentText();
    entrada.quantidade = lerValorDigitado(m_qtd->text()).value_or(Money());
    entrada.valorUnidade = m_valorUnidade;
    entrada.total = m_total;
    entrada.auxilioAlimentacao = lerValorDigitado(m_auxilio->text()).value_or(Money());
    return entrada;
}

void TfrmAddFuncao::salvar()
{
    const EntradaItem atual = entrada();
    if (const std::optional<FieldError> recusa = verificarItem(atual, m_pessoa, m_adicionando)) {
        m_ui.error(recusa->message);
        if (QWidget *campo = fieldByCaption(this, recusa->field))
            campo->setFocus();
        return;
    }
    m_resultado = dadosDoItem(atual);
    accept();
}

std::optional<DadosItem> TfrmAddFuncao::executar(TdmPrincipal &dm, Interaction &ui,
                                                 const QList<FuncaoItem> &funcoes, const PessoaItem &pessoa,
                                                 const std::optional<ItemFolha> &item, QWidget *parent)
{
    TfrmAddFuncao dialogo(dm, ui, funcoes, pessoa, item, parent);
    if (dialogo.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialogo.resultado();
}

} // namespace kelm
