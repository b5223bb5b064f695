#include "registers/ui/tfrmfuncao.h"

#include "session/tdmprincipal.h"
#include "widgets/fieldsupport.h"
#include "widgets/typingguard.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTableWidget>

namespace kelm
{

TfrmFuncao::TfrmFuncao(TdmPrincipal &dm, Interaction &ui, QWidget *parent)
    : RegisterWindow(ui, parent)
    , m_dm(dm.connection(), SessionAudit(dm))
{
    build({QStringLiteral("FUNÇÕES"),
           {QStringLiteral("Função"), QStringLiteral("Unidade"), QStringLiteral("Valor da Unidade")},
           QStringLiteral("Funções"),
           buildEditor(),
           true,
           QStringLiteral("funcoes"),
           {{SortAs::Text, SortAs::Text, SortAs::Money}, 0}});
    resize(640, 420);
}

QWidget *TfrmFuncao::buildEditor()
{
    auto *editor = new QWidget;
    m_nome = new QLineEdit(editor);
    setLengthLimit(m_nome, 50);
    m_unidade = new QLineEdit(editor);
    setLengthLimit(m_unidade, 50);
    setHint(m_unidade, QStringLiteral("Unidade em que a função é contada."));
    m_valor = new QLineEdit(editor);
    m_valor->setAlignment(Qt::AlignRight);
    setHint(m_valor, QStringLiteral("Valor de uma unidade, como 1.234,56."));
    m_descricao = new QPlainTextEdit(editor);
    // Tab goes on to the next field; a description needs no tab characters.
    m_descricao->setTabChangesFocus(true);

    auto *form = new QFormLayout(editor);
    form->setContentsMargins({});
    addCaptionedRow(form, CampoFuncao::Nome, m_nome);
    addCaptionedRow(form, CampoFuncao::Unidade, m_unidade);
    addCaptionedRow(form, CampoFuncao::Valor, m_valor);
    addCaptionedRow(form, CampoFuncao::Descricao, m_descricao);
    watch(m_nome);
    watch(m_unidade);
    watch(m_valor);
    watch(m_descricao);
    return editor;
}

void TfrmFuncao::readRows()
{
    m_funcoes.clear(); // a failed read leaves the list empty
    m_funcoes = m_dm.listar();
}

QStringList TfrmFuncao::cells(int row) const
{
    const Funcao &f = m_funcoes.at(row);
    return {f.nome, f.unidade, TdmFuncao::valorFormatado(f.valor)};
}

QVariant TfrmFuncao::rowKey(int row) const
{
    return QVariant::fromValue(m_funcoes.at(row).linha.value_or(-1));
}

bool TfrmFuncao::mayEdit(int row)
{
    return TdmFuncao::podeModificar(m_funcoes.at(row), ui());
}

bool TfrmFuncao::mayDelete(int row)
{
    return TdmFuncao::podeExcluir(m_funcoes.at(row), ui());
}

QString TfrmFuncao::deleteQuestion() const
{
    return QStringLiteral("Confirma exclusão da Função?");
}

void TfrmFuncao::deleteRow(int row)
{
    m_dm.excluir(m_funcoes.at(row));
}

void TfrmFuncao::showRow(std::optional<int> row)
{
    m_funcao = row ? m_funcoes.at(*row) : Funcao{};
    m_nome->setText(m_funcao.nome);
    m_unidade->setText(m_funcao.unidade);
    m_valorMostrado = m_funcao.valor.toString();
    m_valor->setText(m_valorMostrado);
    const QSignalBlocker quiet(m_descricao);
    m_descricao->setPlainText(m_funcao.descricao);
}

QWidget *TfrmFuncao::firstField() const
{
    return m_nome;
}

std::optional<FieldError> TfrmFuncao::writeRow(bool isNew, QVariant &key)
{
    Funcao f = m_funcao;
    if (isNew)
        f.linha.reset();
    f.nome = m_nome->text();
    f.unidade = m_unidade->text();
    if (m_valor->text() != m_valorMostrado) {
        if (auto refused = TdmFuncao::lerValor(m_valor->text(), f.valor))
            return refused;
    }
    f.descricao = m_descricao->toPlainText();
    if (auto refused = m_dm.salvar(f))
        return refused;
    m_funcao = f;
    m_valorMostrado = f.valor.toString();
    key = QVariant::fromValue(f.linha.value_or(-1));
    return std::nullopt;
}

} // namespace kelm
