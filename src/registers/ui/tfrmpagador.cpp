#include "registers/ui/tfrmpagador.h"

#include "common/interaction.h"
#include "registers/bancos.h"
#include "registers/estados.h"
#include "session/tdmprincipal.h"
#include "util/identifiers.h"
#include "util/text.h"
#include "widgets/fieldsupport.h"
#include "widgets/guarded.h"
#include "widgets/typingguard.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kelm
{

TfrmPagador::TfrmPagador(TdmPrincipal &dm, Interaction &ui, QWidget *parent)
    : RegisterWindow(ui, parent)
    , m_dm(dm.connection(), SessionAudit(dm))
{
    QWidget *editor = buildEditor();
    guarded(ui, [&] {
        for (const Estado &estado : listarEstados(dm.connection()))
            m_uf->addItem(estado.uf, estado.uf);
    });
    build({QStringLiteral("CADASTRO DE PAGADORES"),
           {CampoPagador::Cnpj, CampoPagador::Identificacao},
           QStringLiteral("Pagadores"),
           editor,
           false,
           QStringLiteral("pagadores"),
           {{SortAs::Text, SortAs::Text}, 1}});
    resize(720, 520);
}

QLineEdit *TfrmPagador::addField(QFormLayout *form, const QString &caption, int maxLength)
{
    auto *field = new QLineEdit;
    if (maxLength > 0)
        setLengthLimit(field, maxLength);
    addCaptionedRow(form, caption, field);
    watch(field);
    return field;
}

QWidget *TfrmPagador::buildEditor()
{
    auto *editor = new QWidget;
    const auto digits = [editor] {
        return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), editor);
    };

    auto *identificacao = new QGroupBox(QStringLiteral("Identificação"), editor);
    auto *formIdent = new QFormLayout(identificacao);
    m_cnpj = addField(formIdent, CampoPagador::Cnpj);
    // Characters not required, so a partly typed CNPJ reaches the check instead of vanishing.
    // The first twelve may be letters (CNPJ issued from July 2026), upper-cased as typed.
    setEntryMask(m_cnpj, QStringLiteral(">nn.nnn.nnn/nnnn-00;_"));
    setHint(m_cnpj, QStringLiteral("CNPJ do pagador."));
    m_cnpj->installEventFilter(this);
    connect(m_cnpj, &QLineEdit::textEdited, this, [this] { m_cnpjAlterado = true; });
    m_identificacao = addField(formIdent, CampoPagador::Identificacao, 50);
    setHint(m_identificacao, QStringLiteral("Identificação do pagador, mostrada na lista e nas folhas."));
    m_nome = addField(formIdent, CampoPagador::Nome, 30);

    auto *enderecamento = new QGroupBox(QStringLiteral("Endereçamento"), editor);
    auto *formEnd = new QFormLayout(enderecamento);
    m_endereco = addField(formEnd, CampoPagador::Endereco, 30);
    m_numero = addField(formEnd, CampoPagador::Numero, 5);
    m_complemento = addField(formEnd, CampoPagador::Complemento, 15);
    m_cidade = addField(formEnd, CampoPagador::Cidade, 20);
    m_uf = new QComboBox;
    addCaptionedRow(formEnd, CampoPagador::Uf, m_uf);
    watch(m_uf);
    m_cep = addField(formEnd, CampoPagador::Cep);
    setEntryMask(m_cep, QStringLiteral("00000-000;_"));

    auto *bancarias = new QGroupBox(QStringLiteral("Bancárias"), editor);
    auto *formBanco = new QFormLayout(bancarias);
    m_banco = addField(formBanco, CampoPagador::Banco, 3);
    m_banco->setValidator(digits());
    setHint(m_banco, QStringLiteral("Número do banco, com três dígitos."));
    connect(m_banco, &QLineEdit::editingFinished, this, [this] {
        const QString padded = TdmPagador::bancoAoSair(m_banco->text());
        if (padded != m_banco->text())
            m_banco->setText(padded);
        // Another bank: its name when known, else an empty field to type it in (never the
        // previous bank's name kept by accident).
        if (padded != m_bancoNomeado) {
            m_nomeBanco->setText(nomeDoBanco(padded).value_or(QString()));
            m_bancoNomeado = padded;
        }
    });
    m_nomeBanco = addField(formBanco, CampoPagador::NomeBanco, 30);
    m_agencia = addField(formBanco, CampoPagador::Agencia, 5);
    m_agencia->setValidator(digits());
    setHint(m_agencia, QStringLiteral("Agência sem o dígito verificador."));
    m_conta = addField(formBanco, CampoPagador::Conta, 12);
    m_conta->setValidator(digits());
    setHint(m_conta, QStringLiteral("Conta sem o dígito verificador."));
    m_dac = addField(formBanco, CampoPagador::Dac, 1);
    convertTypedLetters(m_dac, LetterCase::Upper);
    setHint(m_dac, QStringLiteral("DAC da conta do banco (último número)"));

    auto *layout = new QVBoxLayout(editor);
    layout->setContentsMargins({});
    layout->addWidget(identificacao);
    layout->addWidget(enderecamento);
    layout->addWidget(bancarias);
    return editor;
}

void TfrmPagador::readRows()
{
    m_pagadores.clear(); // a failed read leaves the list empty
    m_pagadores = m_dm.listar();
}

QStringList TfrmPagador::cells(int row) const
{
    const Pagador &p = m_pagadores.at(row);
    return {TdmPagador::cnpjFormatado(p.cnpj), p.identificacao};
}

QVariant TfrmPagador::rowKey(int row) const
{
    return QVariant::fromValue(m_pagadores.at(row).codigo.value_or(-1));
}

QString TfrmPagador::deleteQuestion() const
{
    return QStringLiteral("Confirma exclusão do pagador?");
}

void TfrmPagador::deleteRow(int row)
{
    if (const auto codigo = m_pagadores.at(row).codigo)
        m_dm.excluir(*codigo);
}

void TfrmPagador::showRow(std::optional<int> row)
{
    m_pagador = row ? m_pagadores.at(*row) : TdmPagador::novo();
    const Pagador &p = m_pagador;
    m_cnpj->setText(p.cnpj);
    m_identificacao->setText(p.identificacao);
    m_nome->setText(p.nome);
    m_endereco->setText(p.endereco);
    m_numero->setText(p.numero);
    m_complemento->setText(p.complemento);
    m_cidade->setText(p.cidade);
    m_uf->setCurrentIndex(p.uf.isEmpty() ? -1 : m_uf->findText(p.uf, Qt::MatchFixedString));
    m_cep->setText(p.cep);
    m_banco->setText(p.banco);
    m_bancoNomeado = p.banco;
    m_nomeBanco->setText(p.nomeBanco);
    m_agencia->setText(p.agencia);
    m_conta->setText(p.conta);
    m_dac->setText(p.dac);
    m_cnpjAlterado = false;
}

QWidget *TfrmPagador::firstField() const
{
    return m_cnpj;
}

std::optional<FieldError> TfrmPagador::writeRow(bool isNew, QVariant &key)
{
    Pagador p = m_pagador;
    if (isNew)
        p.codigo.reset();
    p.cnpj = m_cnpj->text();
    p.identificacao = m_identificacao->text();
    p.nome = m_nome->text();
    p.endereco = m_endereco->text();
    p.numero = m_numero->text();
    p.complemento = m_complemento->text();
    p.cidade = m_cidade->text();
    // A state missing from the list shows blank and is kept unless another is chosen.
    if (m_uf->currentIndex() >= 0)
        p.uf = m_uf->currentText();
    p.cep = m_cep->text();
    p.banco = m_banco->text();
    p.nomeBanco = m_nomeBanco->text();
    p.agencia = m_agencia->text();
    p.conta = m_conta->text();
    p.dac = m_dac->text();
    // The save checks the CNPJ itself.
    m_cnpjAlterado = false;
    if (auto refused = m_dm.salvar(p))
        return refused;
    m_pagador = p;
    key = QVariant::fromValue(p.codigo.value_or(-1));
    // As the personnel register says it.
    ui().information(QStringLiteral("REGISTRO SALVO COM SUCESSO !"));
    return std::nullopt;
}

bool TfrmPagador::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_cnpj && event->type() == QEvent::FocusOut) {
        // Another window or a popup taking the focus is not leaving the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // After the focus has settled, so that a click on "Cancelar" can still discard the row.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            QMetaObject::invokeMethod(this, &TfrmPagador::verificarCnpjAoSair, Qt::QueuedConnection);
    }
    return RegisterWindow::eventFilter(watched, event);
}

void TfrmPagador::verificarCnpjAoSair()
{
    if (!m_cnpjAlterado || !editPageShown() || state() == State::Browse || m_cnpj->hasFocus())
        return;
    if (cnpjSemPontuacao(m_cnpj->text()).isEmpty() || TdmPagador::cnpjValido(m_cnpj->text())) {
        m_cnpjAlterado = false;
        return;
    }
    ui().error(QStringLiteral("CNPJ inválido."));
    m_cnpj->setFocus();
}

} // namespace kelm
