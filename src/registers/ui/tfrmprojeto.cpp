#include "registers/ui/tfrmprojeto.h"

#include "session/tdmprincipal.h"
#include "widgets/fieldsupport.h"
#include "widgets/typingguard.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

namespace kelm
{

TfrmProjeto::TfrmProjeto(TdmPrincipal &dm, Interaction &ui, QWidget *parent)
    : RegisterWindow(ui, parent)
    , m_dm(dm.connection(), SessionAudit(dm))
{
    build({QStringLiteral("PROJETOS"),
           {CampoProjeto::Codigo, CampoProjeto::Nome},
           QStringLiteral("Projetos"),
           buildEditor(),
           true,
           QStringLiteral("projetos"),
           {{SortAs::Number, SortAs::Text}, 1}});
    resize(640, 420);
}

QWidget *TfrmProjeto::buildEditor()
{
    auto *editor = new QWidget;
    m_codigo = new QLineEdit(editor);
    m_codigo->setReadOnly(true);
    m_codigo->setFocusPolicy(Qt::NoFocus);
    setHint(m_codigo, QStringLiteral("Código do projeto, dado pelo sistema."));
    m_nome = new QLineEdit(editor);
    setLengthLimit(m_nome, 150);
    m_descricao = new QPlainTextEdit(editor);
    // Tab goes on to the next field; a description needs no tab characters.
    m_descricao->setTabChangesFocus(true);

    auto *form = new QFormLayout(editor);
    form->setContentsMargins({});
    addCaptionedRow(form, CampoProjeto::Codigo, m_codigo);
    addCaptionedRow(form, CampoProjeto::Nome, m_nome);
    addCaptionedRow(form, CampoProjeto::Descricao, m_descricao);
    watch(m_nome);
    watch(m_descricao);
    return editor;
}

void TfrmProjeto::readRows()
{
    m_projetos.clear(); // a failed read leaves the list empty
    m_projetos = m_dm.listar();
}

QStringList TfrmProjeto::cells(int row) const
{
    const Projeto &p = m_projetos.at(row);
    return {p.codigo ? QString::number(*p.codigo) : QString(), p.nome};
}

QVariant TfrmProjeto::rowKey(int row) const
{
    return QVariant::fromValue(m_projetos.at(row).codigo.value_or(-1));
}

bool TfrmProjeto::mayEdit(int row)
{
    return TdmProjeto::podeModificar(m_projetos.at(row), ui());
}

bool TfrmProjeto::mayDelete(int row)
{
    return TdmProjeto::podeExcluir(m_projetos.at(row), ui());
}

QString TfrmProjeto::deleteQuestion() const
{
    return QStringLiteral("Confirma exclusão do Projeto?");
}

void TfrmProjeto::deleteRow(int row)
{
    m_dm.excluir(m_projetos.at(row));
}

void TfrmProjeto::showRow(std::optional<int> row)
{
    m_projeto = row ? m_projetos.at(*row) : Projeto{};
    m_codigo->setText(m_projeto.codigo ? QString::number(*m_projeto.codigo) : QString());
    m_nome->setText(m_projeto.nome);
    const QSignalBlocker quiet(m_descricao);
    m_descricao->setPlainText(m_projeto.descricao);
}

QWidget *TfrmProjeto::firstField() const
{
    return m_nome;
}

std::optional<FieldError> TfrmProjeto::writeRow(bool isNew, QVariant &key)
{
    Projeto p = m_projeto;
    if (isNew)
        p.codigo.reset();
    p.nome = m_nome->text();
    p.descricao = m_descricao->toPlainText();
    if (auto refused = m_dm.salvar(p))
        return refused;
    m_projeto = p;
    m_codigo->setText(QString::number(*p.codigo));
    key = QVariant::fromValue(*p.codigo);
    return std::nullopt;
}

} // namespace kelm
