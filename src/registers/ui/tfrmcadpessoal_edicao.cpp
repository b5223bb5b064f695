// The editing page of the personnel window: its fields, what it shows and reads back, and the
// commands that run on it.
#include "common/interaction.h"
#include "common/registertypes.h"
#include "registers/camposcadpessoal.h"
#include "registers/ui/tfrmcadpessoal.h"
#include "util/conversionerror.h"
#include "widgets/editbuttons.h"
#include "widgets/fieldsupport.h"
#include "widgets/guarded.h"
#include "widgets/typingguard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kelm
{

namespace
{

const QString TextoObrigatorio = QStringLiteral("* Preenchimento Obrigatório");

// A form row; required fields show an asterisk after their caption, which alone names them.
void adicionarLinha(QFormLayout *form, const QString &legenda, QWidget *campo, bool obrigatorio = false)
{
    QLabel *rotulo = addCaptionedRow(form, legenda, campo);
    if (obrigatorio)
        rotulo->setText(legenda + QStringLiteral(" *"));
}

// Text of a masked field without the mask's separators.
QString semMascara(const QLineEdit *campo)
{
    QString texto = campo->text();
    texto.remove(u'.');
    texto.remove(u'-');
    return texto.trimmed();
}

// A masked field shown empty starts typing at its first position, not after the separators.
void mostrarMascarado(QLineEdit *campo, const QString &texto)
{
    campo->setText(texto);
    if (texto.isEmpty())
        campo->setCursorPosition(0);
}

QString textoDinheiro(const std::optional<Money> &valor)
{
    return valor ? valor->toPlainString(2) : QString();
}

// Shows a stored text whole. An old record may hold more than is typed today (a three-digit
// area code, a punctuated NIT); a field that cut it would save the cut value unnoticed.
void mostrarGuardado(QLineEdit *campo, const QString &valor, const CampoPessoal &coluna)
{
    setLengthLimit(campo, qMax(coluna.larguraDigitada(), int(valor.trimmed().size())));
    campo->setText(valor);
}

} // namespace

QLineEdit *TfrmCadPessoal::criarCampo(int tamanho, bool maiusculas)
{
    auto *campo = new QLineEdit;
    setLengthLimit(campo, tamanho);
    if (maiusculas)
        convertTypedLetters(campo, LetterCase::Upper);
    // Only what the person types starts an edit, never the showing of a record.
    connect(campo, &QLineEdit::textEdited, this, &TfrmCadPessoal::marcarAlteracao);
    return campo;
}

QWidget *TfrmCadPessoal::criarPaginaEdicao()
{
    auto *pagina = new QWidget;

    m_salvar = new QPushButton(QStringLiteral("&Salvar"), pagina);
    m_cancelar = new QPushButton(BotaoCancelar, pagina);
    m_cancelar->setAccessibleName(BotaoCancelar);
    m_novo = new QPushButton(QStringLiteral("&Novo"), pagina);
    m_fecharEdicao = new QPushButton(QStringLiteral("&Fechar"), pagina);
    connect(m_salvar, &QPushButton::clicked, this, &TfrmCadPessoal::salvar);
    connect(m_cancelar, &QPushButton::clicked, this, &TfrmCadPessoal::cancelar);
    connect(m_novo, &QPushButton::clicked, this, &TfrmCadPessoal::novo);
    connect(m_fecharEdicao, &QPushButton::clicked, this, &TfrmCadPessoal::voltarParaLista);

    auto *grade = new QGridLayout;
    grade->addWidget(criarIdentificacao(), 0, 0, 2, 1);
    // The pension group takes the address group's place for a pensioner.
    auto *lugarEndereco = new QVBoxLayout;
    lugarEndereco->addWidget(criarEndereco());
    lugarEndereco->addWidget(criarPensao());
    grade->addLayout(lugarEndereco, 0, 1);
    auto *contatoEBanco = new QVBoxLayout;
    contatoEBanco->addWidget(criarTelefones());
    contatoEBanco->addWidget(criarBancarias());
    contatoEBanco->addStretch();
    grade->addLayout(contatoEBanco, 1, 1);

    auto *botoes = new QHBoxLayout;
    botoes->addWidget(new QLabel(TextoObrigatorio, pagina));
    botoes->addStretch();
    for (QPushButton *botao : {m_salvar, m_cancelar, m_novo, m_fecharEdicao})
        botoes->addWidget(botao);

    // On a small screen the fields scroll and the buttons stay in sight under them.
    auto *campos = new QWidget;
    auto *camposLayout = new QVBoxLayout(campos);
    camposLayout->setContentsMargins({});
    camposLayout->addLayout(grade);
    camposLayout->addStretch();
    auto *rolagem = new QScrollArea(pagina);
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidgetResizable(true);
    rolagem->setWidget(campos);

    auto *layout = new QVBoxLayout(pagina);
    layout->addWidget(rolagem, 1);
    layout->addLayout(botoes);
    mostrarGrupoPensao(false);
    addEditShortcuts(pagina, m_salvar, m_cancelar, &m_ui);
    return pagina;
}

QGroupBox *TfrmCadPessoal::criarIdentificacao()
{
    auto *grupo = new QGroupBox(QStringLiteral("Identificação"));
    m_cpf = criarCampo(14, false);
    setEntryMask(m_cpf, QStringLiteral("999.999.999-99"));
    connect(m_cpf, &QLineEdit::textEdited, this, &TfrmCadPessoal::cpfDigitado);
    m_nome = criarCampo(CadPessoal::Nome.larguraDigitada());
    m_tipo = new QComboBox;
    connect(m_tipo, &QComboBox::activated, this, &TfrmCadPessoal::tipoEscolhido);
    m_matricula = criarCampo(CadPessoal::Matricula.larguraDigitada());
    m_matricula->setReadOnly(true);
    m_rg = criarCampo(CadPessoal::Rg.larguraDigitada());
    m_orgaoRg = criarCampo(CadPessoal::OrgaoRg.larguraDigitada());
    m_numeroInss = criarCampo(CadPessoal::NumeroInss.larguraDigitada());
    setHint(m_numeroInss,
            QStringLiteral("Para bolsistas, estagiários, internos e pensionistas preencha com zeros "
                           "(00000000000)."));
    connect(m_numeroInss, &QLineEdit::textEdited, this, &TfrmCadPessoal::numeroInssDigitado);
    m_documentoPrevidencia = new QLineEdit;
    m_documentoPrevidencia->setReadOnly(true);
    m_identificadorUnico = new QCheckBox(CampoCpfIdentificadorUnico);
    m_identificadorUnico->setAccessibleName(CampoCpfIdentificadorUnico);
    connect(m_identificadorUnico, &QCheckBox::clicked, this, &TfrmCadPessoal::identificadorUnicoAlterado);
    m_dependentes = criarCampo(CadPessoal::Dependentes.larguraDigitada(), false);
    m_auxilio = criarCampo(CadPessoal::AuxilioAlimentacao.larguraDigitada(), false);
    m_auxilio->setAlignment(Qt::AlignRight);
    m_email = criarCampo(CadPessoal::Email.larguraDigitada(), false);

    auto *form = new QFormLayout(grupo);
    adicionarLinha(form, CampoCpf, m_cpf, true);
    adicionarLinha(form, CampoNome, m_nome, true);
    adicionarLinha(form, CampoTipoCadastro, m_tipo, true);
    adicionarLinha(form, CampoMatricula, m_matricula);
    adicionarLinha(form, CampoRg, m_rg, true);
    adicionarLinha(form, CampoOrgaoRg, m_orgaoRg, true);
    adicionarLinha(form, CampoNumeroInss, m_numeroInss);
    adicionarLinha(form, CampoDocumentoPrevidencia, m_documentoPrevidencia);
    form->addRow(QString(), m_identificadorUnico);
    adicionarLinha(form, CampoDependentes, m_dependentes);
    adicionarLinha(form, CampoAuxilioAlimentacao, m_auxilio);
    adicionarLinha(form, CampoEmail, m_email);
    return grupo;
}

QGroupBox *TfrmCadPessoal::criarEndereco()
{
    m_grupoEndereco = new QGroupBox(QStringLiteral("Endereçamento"));
    m_endereco = criarCampo(CadPessoal::Endereco.larguraDigitada());
    m_numero = criarCampo(CadPessoal::Numero.larguraDigitada());
    m_complemento = criarCampo(CadPessoal::Complemento.larguraDigitada());
    m_bairro = criarCampo(CadPessoal::Bairro.larguraDigitada());
    m_cidade = criarCampo(CadPessoal::Cidade.larguraDigitada());
    m_uf = new QComboBox;
    connect(m_uf, &QComboBox::activated, this, &TfrmCadPessoal::marcarAlteracao);
    m_cep = criarCampo(9, false);
    setEntryMask(m_cep, QStringLiteral("99999-999"));

    auto *form = new QFormLayout(m_grupoEndereco);
    adicionarLinha(form, CampoEndereco, m_endereco);
    adicionarLinha(form, CampoNumero, m_numero);
    adicionarLinha(form, CampoComplemento, m_complemento);
    adicionarLinha(form, CampoBairro, m_bairro);
    adicionarLinha(form, CampoCidade, m_cidade);
    adicionarLinha(form, CampoUf, m_uf);
    adicionarLinha(form, CampoCep, m_cep);
    return m_grupoEndereco;
}

QGroupBox *TfrmCadPessoal::criarPensao()
{
    m_grupoPensao = new QGroupBox(QStringLiteral("Pensão"));
    m_cpfPagador = criarCampo(14, false);
    setEntryMask(m_cpfPagador, QStringLiteral("999.999.999-99"));
    m_tipoPensao = new QComboBox;
    m_tipoPensao->addItem(QString(), QString());
    m_tipoPensao->addItem(QStringLiteral("Retenção sobre o salário bruto"), TipoPensaoBruto);
    m_tipoPensao->addItem(QStringLiteral("Retenção sobre o salário líquido"), TipoPensaoLiquido);
    connect(m_tipoPensao, &QComboBox::activated, this, &TfrmCadPessoal::marcarAlteracao);

    auto *form = new QFormLayout(m_grupoPensao);
    adicionarLinha(form, CampoCpfPagadorPensao, m_cpfPagador);
    adicionarLinha(form, CampoTipoPensao, m_tipoPensao);
    return m_grupoPensao;
}

QGroupBox *TfrmCadPessoal::criarTelefones()
{
    auto *grupo = new QGroupBox(QStringLiteral("Telefone"));
    m_ddd = criarCampo(CadPessoal::Ddd.larguraDigitada(), false);
    m_telefone = criarCampo(CadPessoal::Telefone.larguraDigitada(), false);
    m_dddCelular = criarCampo(CadPessoal::DddCelular.larguraDigitada(), false);
    m_celular = criarCampo(CadPessoal::Celular.larguraDigitada(), false);
    auto *form = new QFormLayout(grupo);
    adicionarLinha(form, CampoDdd, m_ddd);
    adicionarLinha(form, CampoTelefone, m_telefone);
    adicionarLinha(form, CampoDddCelular, m_dddCelular);
    adicionarLinha(form, CampoCelular, m_celular);
    return grupo;
}

QGroupBox *TfrmCadPessoal::criarBancarias()
{
    auto *grupo = new QGroupBox(QStringLiteral("Informações bancárias"));
    m_banco = criarCampo(CadPessoal::Banco.larguraDigitada(), false);
    connect(m_banco, &QLineEdit::editingFinished, this, &TfrmCadPessoal::bancoDeixado);
    m_agencia = criarCampo(CadPessoal::Agencia.larguraDigitada(), false);
    m_conta = criarCampo(CadPessoal::Conta.larguraDigitada(), false);
    m_dac = criarCampo(CadPessoal::Dac.larguraDigitada());
    m_formaPagamento = new QLineEdit;
    m_formaPagamento->setReadOnly(true);
    auto *form = new QFormLayout(grupo);
    adicionarLinha(form, CampoBanco, m_banco, true);
    adicionarLinha(form, CampoAgencia, m_agencia, true);
    adicionarLinha(form, CampoConta, m_conta, true);
    adicionarLinha(form, CampoDac, m_dac, true);
    adicionarLinha(form, CampoFormaPagamento, m_formaPagamento);
    return grupo;
}

void TfrmCadPessoal::carregarTabelasAuxiliares()
{
    guarded(m_ui, [&] {
        m_tipo->addItems(m_dados->tiposCadastro());
        m_uf->addItem(QString());
        for (const Estado &estado : m_dados->estados())
            m_uf->addItem(estado.uf);
        for (const FormaPagamentoInfo &forma : m_dados->formasPagamento())
            m_descricoesFormas.insert(forma.codigo, forma.descricao);
        for (const auto &[codigo, nome] : m_dados->tiposDocInss())
            m_nomesDocInss.insert(codigo, nome);
    });
}

void TfrmCadPessoal::abrirEmBranco(bool ajustarGrupos)
{
    m_pessoa = Pessoa();
    m_sessao.begin(EditSession::Opening::BlankNew);
    mostrarPessoa(m_pessoa);
    m_cpf->setEnabled(true);
    if (ajustarGrupos)
        mostrarGrupoPensao(false);
    atualizarBotoes();
}

void TfrmCadPessoal::mostrarPessoa(const Pessoa &p)
{
    mostrarMascarado(m_cpf, p.cpf);
    mostrarGuardado(m_nome, p.nome, CadPessoal::Nome);
    // A type missing from the list shows blank and is kept unless another is chosen.
    m_tipo->setCurrentIndex(m_tipo->findText(p.tipoCadastro));
    mostrarGuardado(m_matricula, p.matricula, CadPessoal::Matricula);
    mostrarGuardado(m_rg, p.rg, CadPessoal::Rg);
    mostrarGuardado(m_orgaoRg, p.orgaoRg, CadPessoal::OrgaoRg);
    mostrarGuardado(m_numeroInss, p.numDocInss, CadPessoal::NumeroInss);
    m_identificadorUnico->setChecked(p.cpfIdentificadorUnico.value_or(false));
    m_numeroInss->setEnabled(!m_identificadorUnico->isChecked());
    mostrarGuardado(m_dependentes, p.numDependentes, CadPessoal::Dependentes);
    m_auxilio->setText(textoDinheiro(p.auxilioAlimentacao));
    mostrarGuardado(m_email, p.email, CadPessoal::Email);
    mostrarGuardado(m_endereco, p.endereco, CadPessoal::Endereco);
    mostrarGuardado(m_numero, p.numero, CadPessoal::Numero);
    mostrarGuardado(m_complemento, p.complemento, CadPessoal::Complemento);
    mostrarGuardado(m_bairro, p.bairro, CadPessoal::Bairro);
    mostrarGuardado(m_cidade, p.cidade, CadPessoal::Cidade);
    m_uf->setCurrentIndex(qMax(0, m_uf->findText(p.uf, Qt::MatchFixedString)));
    mostrarMascarado(m_cep, p.cep);
    mostrarMascarado(m_cpfPagador, p.cpfPagadorPensao);
    m_tipoPensao->setCurrentIndex(qMax(0, m_tipoPensao->findData(p.tipoPensao)));
    mostrarGuardado(m_ddd, p.ddd, CadPessoal::Ddd);
    mostrarGuardado(m_telefone, p.telefone, CadPessoal::Telefone);
    mostrarGuardado(m_dddCelular, p.dddCelular, CadPessoal::DddCelular);
    mostrarGuardado(m_celular, p.celular, CadPessoal::Celular);
    mostrarGuardado(m_banco, p.banco, CadPessoal::Banco);
    mostrarGuardado(m_agencia, p.agencia, CadPessoal::Agencia);
    mostrarGuardado(m_conta, p.conta, CadPessoal::Conta);
    mostrarGuardado(m_dac, p.dvConta, CadPessoal::Dac);
    mostrarFormaPagamento();
    mostrarDocumentoPrevidencia();
}

Pessoa TfrmCadPessoal::lerCampos() const
{
    Pessoa p = m_pessoa;
    p.cpf = semMascara(m_cpf);
    p.nome = m_nome->text();
    if (m_tipo->currentIndex() >= 0)
        p.tipoCadastro = m_tipo->currentText();
    p.rg = m_rg->text();
    p.orgaoRg = m_orgaoRg->text();
    p.numDocInss = m_numeroInss->text();
    p.cpfIdentificadorUnico = m_identificadorUnico->isChecked();
    p.numDependentes = m_dependentes->text();
    p.email = m_email->text();
    p.endereco = m_endereco->text();
    p.numero = m_numero->text();
    p.complemento = m_complemento->text();
    p.bairro = m_bairro->text();
    p.cidade = m_cidade->text();
    // A stored state the list lacks shows blank and is kept, as the register type is.
    const bool ufDesconhecida = m_uf->findText(m_pessoa.uf, Qt::MatchFixedString) < 0;
    p.uf = m_uf->currentIndex() > 0 || !ufDesconhecida ? m_uf->currentText() : m_pessoa.uf;
    p.cep = semMascara(m_cep);
    p.cpfPagadorPensao = semMascara(m_cpfPagador);
    p.tipoPensao = m_tipoPensao->currentData().toString();
    p.ddd = m_ddd->text();
    p.telefone = m_telefone->text();
    p.dddCelular = m_dddCelular->text();
    p.celular = m_celular->text();
    p.banco = m_banco->text();
    p.agencia = m_agencia->text();
    p.conta = m_conta->text();
    p.dvConta = m_dac->text();
    // The allowance shows two decimals; an untouched value keeps all four it was stored with.
    if (m_auxilio->text() != textoDinheiro(m_pessoa.auxilioAlimentacao))
        p.auxilioAlimentacao = Money::parse(m_auxilio->text());
    return p;
}

void TfrmCadPessoal::mostrarGrupoPensao(bool visivel)
{
    m_grupoPensao->setVisible(visivel);
    m_grupoEndereco->setVisible(!visivel);
}

void TfrmCadPessoal::mostrarFormaPagamento()
{
    m_formaPagamento->setText(m_descricoesFormas.value(m_pessoa.formaPagamento));
}

void TfrmCadPessoal::mostrarDocumentoPrevidencia()
{
    m_documentoPrevidencia->setText(m_pessoa.docInss ? m_nomesDocInss.value(*m_pessoa.docInss) : QString());
}

void TfrmCadPessoal::marcarAlteracao()
{
    if (m_sessao.markChanged())
        atualizarBotoes();
}

void TfrmCadPessoal::tipoEscolhido()
{
    marcarAlteracao();
    mostrarGrupoPensao(m_tipo->currentText() == TipoCadastro::Pensionista);
}

void TfrmCadPessoal::identificadorUnicoAlterado()
{
    marcarAlteracao();
    m_numeroInss->setEnabled(!m_identificadorUnico->isChecked());
}

void TfrmCadPessoal::cpfDigitado()
{
    if (!m_sessao.isNew() || semMascara(m_cpf).size() != 11)
        return;
    Pessoa p = lerCampos();
    ResultadoCadastro resultado;
    if (!guarded(m_ui, [&] { resultado = m_dados->entradaCpf(p); }))
        return;
    if (resultado.aceito) {
        m_pessoa = p;
        mostrarPessoa(p);
        mostrarGrupoPensao(p.tipoCadastro == TipoCadastro::Pensionista);
    }
    focar(resultado.foco);
}

void TfrmCadPessoal::numeroInssDigitado()
{
    if (m_numeroInss->text().trimmed().size() != 11)
        return;
    ResultadoCadastro resultado;
    if (!guarded(m_ui, [&] { resultado = m_dados->entradaNumeroInss(lerCampos(), m_sessao.isNew()); }))
        return;
    if (resultado.duplicidade)
        Q_EMIT duplicadosInssRequested(resultado.duplicidade->numDocInss, resultado.duplicidade->cpf);
    focar(resultado.foco);
}

void TfrmCadPessoal::bancoDeixado()
{
    if (!m_sessao.hasChanges())
        return;
    m_pessoa.formaPagamento = formaPagamentoDoBanco(m_banco->text().trimmed());
    mostrarFormaPagamento();
}

void TfrmCadPessoal::salvar()
{
    if (!m_sessao.maySave())
        return;
    const QString auxilio = m_auxilio->text().trimmed();
    if (!auxilio.isEmpty() && !Money::parse(auxilio)) {
        m_ui.error(ConversionError::messageFor(auxilio));
        m_auxilio->setFocus();
        return;
    }
    Pessoa p = lerCampos();
    const bool nova = m_sessao.isNew();
    m_cpfLembrado = p.cpf;
    ResultadoCadastro resultado;
    if (!guardedWrite(
            m_ui, [&] { resultado = m_dados->salvar(p, nova); },
            [&](EditConflict::Kind) { reabrirGravada(); }))
        return;
    if (!resultado.aceito) {
        if (resultado.duplicidade)
            Q_EMIT duplicadosInssRequested(resultado.duplicidade->numDocInss, resultado.duplicidade->cpf);
        focar(resultado.foco);
        return;
    }
    m_pessoa = p;
    m_sessao.finish();
    mostrarPessoa(m_pessoa);
    m_cpf->setEnabled(false);
    recarregar(m_cpfLembrado);
    atualizarBotoes();
}

void TfrmCadPessoal::cancelar()
{
    if (m_sessao.mayCancel())
        voltarParaLista();
}

void TfrmCadPessoal::novo()
{
    abrirEmBranco(false);
    m_cpf->setFocus();
}

void TfrmCadPessoal::focar(const QString &campo)
{
    if (campo.isEmpty())
        return;
    if (QWidget *alvo = fieldByCaption(this, campo))
        alvo->setFocus();
}

} // namespace kelm
