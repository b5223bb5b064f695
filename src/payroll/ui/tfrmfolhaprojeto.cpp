#include "payroll/ui/tfrmfolhaprojeto.h"

#include "common/interaction.h"
#include "payroll/tdmfolha.h"
#include "widgets/editbuttons.h"
#include "widgets/fieldsupport.h"
#include "widgets/guarded.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelm
{

TfrmFolhaProjeto::TfrmFolhaProjeto(TdmFolha &folhas, Interaction &ui, int codFolha,
                                   std::optional<int> vinculo, Pergunta pergunta, QWidget *parent)
    : QDialog(parent)
    , m_folhas(folhas)
    , m_ui(ui)
    , m_codFolha(codFolha)
    , m_pergunta(pergunta)
    , m_vinculo(vinculo)
{
    setWindowTitle(QStringLiteral("Projetos associados à folha"));
    setModal(true);

    m_codigo = new QLineEdit(this);
    m_codigo->setReadOnly(true);
    m_nome = new QComboBox(this);
    guarded(m_ui, [&] {
        for (const OpcaoFolha &projeto : m_folhas.projetos())
            m_nome->addItem(projeto.nome, projeto.codigo);
    });
    connect(m_nome, &QComboBox::activated, this, &TfrmFolhaProjeto::escolher);

    auto *form = new QFormLayout;
    addCaptionedRow(form, QStringLiteral("Código do projeto"), m_codigo);
    addCaptionedRow(form, QStringLiteral("Nome do projeto"), m_nome);

    m_salvar = new QPushButton(QStringLiteral("Salvar"), this);
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    m_excluir = new QPushButton(QStringLiteral("Excluir"), this);
    m_fechar = new QPushButton(QStringLiteral("Fechar"), this);
    // Enter in the list must not close the window through a default button.
    for (QPushButton *button : {m_salvar, m_cancelar, m_excluir, m_fechar})
        button->setAutoDefault(false);
    connect(m_salvar, &QPushButton::clicked, this, &TfrmFolhaProjeto::salvar);
    connect(m_cancelar, &QPushButton::clicked, this, &TfrmFolhaProjeto::cancelar);
    connect(m_excluir, &QPushButton::clicked, this, &TfrmFolhaProjeto::excluir);
    connect(m_fechar, &QPushButton::clicked, this, &QDialog::accept);
    addDialogEditShortcuts(this, m_salvar, m_cancelar);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    for (QPushButton *button : {m_salvar, m_cancelar, m_excluir, m_fechar})
        botoes->addWidget(button);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(botoes);

    mostrar(m_vinculo);
    atualizarBotoes();
}

void TfrmFolhaProjeto::mostrar(std::optional<int> projeto)
{
    m_codigo->setText(projeto ? QString::number(*projeto) : QString());
    m_nome->setCurrentIndex(projeto ? m_nome->findData(*projeto) : -1);
}

void TfrmFolhaProjeto::escolher(int index)
{
    if (index < 0)
        return;
    m_escolhido = m_nome->itemData(index).toInt();
    m_codigo->setText(QString::number(*m_escolhido));
    atualizarBotoes();
}

void TfrmFolhaProjeto::salvar()
{
    if (!m_escolhido)
        return;
    if (m_pergunta == Pergunta::AoSalvar && !m_ui.confirm(QStringLiteral("Deseja salvar o registro?")))
        return;
    // On a failure the choice stays pending, so it can be changed or cancelled.
    if (!guarded(m_ui, [&] { m_folhas.vincularProjeto(m_codFolha, m_vinculo, *m_escolhido); }))
        return;
    m_vinculo = m_escolhido;
    m_escolhido.reset();
    atualizarBotoes();
}

void TfrmFolhaProjeto::cancelar()
{
    if (!m_escolhido || !m_ui.confirm(QStringLiteral("Deseja Cancelar o registro?")))
        return;
    m_escolhido.reset();
    mostrar(m_vinculo);
    atualizarBotoes();
}

void TfrmFolhaProjeto::excluir()
{
    if (!m_escolhido || !m_ui.confirm(QStringLiteral("Deseja Excluir o registro?")))
        return;
    // A link that was only being created is simply dropped.
    if (m_vinculo && !guarded(m_ui, [&] { m_folhas.desvincularProjeto(m_codFolha, *m_vinculo); }))
        return;
    m_vinculo.reset();
    m_escolhido.reset();
    mostrar(m_vinculo);
    atualizarBotoes();
}

void TfrmFolhaProjeto::atualizarBotoes()
{
    const bool alterando = m_escolhido.has_value();
    m_salvar->setEnabled(alterando);
    m_cancelar->setEnabled(alterando);
    m_excluir->setEnabled(alterando);
    m_fechar->setEnabled(!alterando);
}

} // namespace kelm
