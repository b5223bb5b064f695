// The sheet editing page of the sheet window and the hosting of the item pages.
#include "common/interaction.h"
#include "payroll/ui/tfrmfolhapag.h"
#include "payroll/ui/tfrmfolhapag_campodata.h"
#include "payroll/ui/tfrmfolhaprojeto.h"
#include "session/tdmprincipal.h"
#include "util/dates.h"
#include "widgets/editbuttons.h"
#include "widgets/fieldsupport.h"
#include "widgets/guarded.h"
#include "widgets/listsetup.h"
#include "widgets/taborder.h"
#include "widgets/typingguard.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace kelm
{

namespace
{

constexpr int TamanhoNome = 100;
constexpr int TamanhoDescricao = 255;

QTableWidget *gradeSomenteLeitura(const QStringList &colunas, const QString &nome, QWidget *parent)
{
    auto *grade = new QTableWidget(0, int(colunas.size()), parent);
    grade->setHorizontalHeaderLabels(colunas);
    grade->setAccessibleName(nome);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->verticalHeader()->hide();
    return grade;
}

void preencherLinha(QTableWidget *grade, int row, const QStringList &celulas)
{
    for (int column = 0; column < celulas.size(); ++column)
        grade->setItem(row, column, new QTableWidgetItem(celulas.at(column)));
}

} // namespace

QWidget *TfrmFolhaPag::buildEditPage()
{
    auto *page = new QWidget;
    auto hoje = [this] { return m_dm.AgoraBanco().date(); };

    m_codigo = new QLineEdit(page);
    m_codigo->setReadOnly(true);
    m_nome = new QLineEdit(page);
    setLengthLimit(m_nome, TamanhoNome);
    m_processo = new QLineEdit(page);
    // A longer number is kept whole, as typed or pasted, and refused at "Salvar" with a
    // message: cut to the length it would name another process without a word.
    m_processo->setPlaceholderText(lengthLimitHint(TamanhoProcesso));
    m_processo->setToolTip(lengthLimitHint(TamanhoProcesso));
    connect(m_processo, &QLineEdit::textEdited, this, [this](const QString &texto) {
        if (texto.trimmed().size() > TamanhoProcesso)
            showFieldNotice(m_processo, QStringLiteral("O campo \"%1\" aceita no máximo %2 caracteres; o número "
                                                       "digitado tem %3.")
                                            .arg(CampoProcesso)
                                            .arg(TamanhoProcesso)
                                            .arg(texto.trimmed().size()));
    });
    convertTypedLetters(m_processo, LetterCase::Upper);
    m_pagador = new QComboBox(page);
    m_dtCria = new QLineEdit(page);
    m_dtCria->setReadOnly(true);
    m_dtIni = new CampoData(hoje, page);
    m_dtFim = new CampoData(hoje, page);
    m_mes = new QComboBox(page);
    m_mes->addItems(mesesReferencia());

    auto *form = new QFormLayout;
    addCaptionedRow(form, QStringLiteral("Código"), m_codigo);
    addCaptionedRow(form, CampoNomeFolha, m_nome);
    addCaptionedRow(form, CampoProcesso, m_processo);
    addCaptionedRow(form, CampoFontePagadora, m_pagador);
    addCaptionedRow(form, QStringLiteral("Dt. de Criação"), m_dtCria);
    addCaptionedRow(form, CampoDtInicial, m_dtIni);
    addCaptionedRow(form, CampoDtFinal, m_dtFim);
    addCaptionedRow(form, CampoMesReferencia, m_mes);

    // Only what the person does starts a change, not the loading of a row.
    for (QLineEdit *edit :
         {m_nome, m_processo, static_cast<QLineEdit *>(m_dtIni), static_cast<QLineEdit *>(m_dtFim)})
        connect(edit, &QLineEdit::textEdited, this, &TfrmFolhaPag::marcarAlteracao);
    connect(m_pagador, &QComboBox::activated, this, &TfrmFolhaPag::marcarAlteracao);
    connect(m_mes, &QComboBox::activated, this, &TfrmFolhaPag::marcarAlteracao);

    m_abas = new QTabWidget(page);
    m_abas->addTab(buildDescricaoTab(), QStringLiteral("Descrição / Projetos associados"));
    m_abas->addTab(buildItensTab(), QStringLiteral("Pagamentos a serem efetuados"));

    m_salvar = new QPushButton(QStringLiteral("&Salvar"), page);
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"), page);
    m_comprovante = new QPushButton(QStringLiteral("Comprovante"), page);
    m_modoEdicao = new QPushButton(QStringLiteral("Modo Edição"), page);
    m_fecharEdicao = new QPushButton(QStringLiteral("&Fechar"), page);
    m_calcularEdicao = new QPushButton(LegendaCalcular, page);
    m_calcularEdicao->setToolTip(m_calcularLista->toolTip());
    m_fecharFolhaEdicao = new QPushButton(LegendaFecharFolha, page);
    m_fecharFolhaEdicao->setToolTip(m_fecharFolhaLista->toolTip());
    connect(m_calcularEdicao, &QPushButton::clicked, this, &TfrmFolhaPag::calcularFolhaAtual);
    connect(m_fecharFolhaEdicao, &QPushButton::clicked, this, &TfrmFolhaPag::fecharFolhaAtual);
    connect(m_salvar, &QPushButton::clicked, this, &TfrmFolhaPag::salvar);
    connect(m_cancelar, &QPushButton::clicked, this, &TfrmFolhaPag::cancelar);
    connect(m_fecharEdicao, &QPushButton::clicked, this, &TfrmFolhaPag::fecharEdicao);
    connect(m_modoEdicao, &QPushButton::clicked, this, [this] {
        if (m_folha.codigo && !m_sessao.hasChanges() && !m_folha.fechada)
            Q_EMIT itemsRequested(*m_folha.codigo, true);
    });
    connect(m_comprovante, &QPushButton::clicked, this, [this] {
        if (m_folha.codigo && !m_sessao.hasChanges())
            Q_EMIT itemsRequested(*m_folha.codigo, false);
    });

    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), page);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, &TfrmFolhaPag::escapar);
    addEditShortcuts(page, m_salvar, nullptr);

    auto *botoes = new QHBoxLayout;
    botoes->addWidget(m_calcularEdicao);
    botoes->addWidget(m_fecharFolhaEdicao);
    botoes->addStretch();
    for (QPushButton *button : {m_salvar, m_cancelar, m_comprovante, m_modoEdicao, m_fecharEdicao})
        botoes->addWidget(button);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(m_abas, 1);
    layout->addLayout(botoes);
    return page;
}

QWidget *TfrmFolhaPag::buildDescricaoTab()
{
    auto *tab = new QWidget;
    m_descricao = new QPlainTextEdit(tab);
    // Tab goes on to the next field; a description needs no tab characters.
    m_descricao->setTabChangesFocus(true);
    m_descricao->setAccessibleName(QStringLiteral("Descrição da Folha de Pagamento"));
    connect(m_descricao, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_descricao->toPlainText();
        if (text.size() > TamanhoDescricao) {
            const QSignalBlocker blocker(m_descricao);
            m_descricao->setPlainText(text.left(TamanhoDescricao));
            m_descricao->moveCursor(QTextCursor::End);
        }
        marcarAlteracao();
    });

    m_projetos = gradeSomenteLeitura({QStringLiteral("Código"), QStringLiteral("Nome do Projeto")},
                                     QStringLiteral("Projeto associado à folha"), tab);
    m_projetosConfigurados =
        ListSetup::install(m_projetos, QStringLiteral("folha_projetos"), {{SortAs::Number, SortAs::Text}, 1});
    setHint(m_projetos, QStringLiteral("Duplo Clique para associar projeto"));
    // Also on the empty grid, where a sheet gets its first link.
    m_projetos->viewport()->installEventFilter(this);
    // The same, for whoever does not know the double click (or works by keyboard).
    m_associarProjeto = new QPushButton(QStringLiteral("Associar &projeto…"), tab);
    setHint(m_associarProjeto,
            QStringLiteral("Escolhe o projeto a que a folha é associada (folha gravada e aberta)."));
    connect(m_associarProjeto, &QPushButton::clicked, this, &TfrmFolhaPag::vincularProjeto);

    auto *projetos = new QHBoxLayout;
    projetos->addWidget(new QLabel(QStringLiteral("Projeto associado à folha"), tab));
    projetos->addStretch();
    projetos->addWidget(m_associarProjeto);
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(new QLabel(QStringLiteral("Descrição da Folha de Pagamento"), tab));
    layout->addWidget(m_descricao);
    layout->addLayout(projetos);
    layout->addWidget(m_projetos);
    return tab;
}

QWidget *TfrmFolhaPag::buildItensTab()
{
    auto *tab = new QWidget;
    m_itens =
        gradeSomenteLeitura({QStringLiteral("CPF"), QStringLiteral("Nome"), QStringLiteral("Tipo Cadastro"),
                             QStringLiteral("Bruto"), QStringLiteral("Função"), QStringLiteral("Qtd. Função"),
                             QStringLiteral("INSS"), QStringLiteral("IR"), QStringLiteral("Líquido"),
                             QStringLiteral("Forma Pgto"), QStringLiteral("Banco"), QStringLiteral("Agência"),
                             QStringLiteral("Conta"), QStringLiteral("DV")},
                            QStringLiteral("Pagamentos a serem efetuados"), tab);
    m_itensConfigurados =
        ListSetup::install(m_itens, QStringLiteral("folha_pagamentos"),
                           {{SortAs::Digits, SortAs::Text, SortAs::Text, SortAs::Money, SortAs::Text,
                             SortAs::Money, SortAs::Money, SortAs::Money, SortAs::Money, SortAs::Text,
                             SortAs::Digits, SortAs::Digits, SortAs::Digits, SortAs::Text},
                            1});
    auto *layout = new QVBoxLayout(tab);
    m_filtroItens = m_itensConfigurados->filterBox(tab);
    layout->addWidget(m_filtroItens);
    layout->addWidget(m_itens);
    return tab;
}

void TfrmFolhaPag::carregarPagadores()
{
    m_pagador->clear();
    guarded(m_ui, [&] {
        for (const OpcaoFolha &pagador : m_folhas.pagadores())
            m_pagador->addItem(pagador.nome, pagador.codigo);
    });
}

void TfrmFolhaPag::abrirEdicao(const Folha &folha, EditSession::Opening abertura)
{
    m_folha = folha;
    m_sessao.begin(abertura);
    carregarPagadores();
    preencherCampos();
    carregarProjetos();
    carregarItens();
    m_abas->setCurrentIndex(0);
    m_pages->setCurrentWidget(m_editPage);
    atualizarBotoes();
    if (!m_folha.fechada)
        m_nome->setFocus();
    else if (!m_folha.dtPagDef.isValid() || !m_folha.dtLiquidDef.isValid())
        m_processo->setFocus();
    else
        m_fecharEdicao->setFocus();
}

void TfrmFolhaPag::preencherCampos()
{
    const Folha &f = m_folha;
    m_codigo->setText(f.codigo ? QString::number(*f.codigo) : QString());
    m_nome->setText(f.nome);
    m_processo->setText(f.processo);
    m_pagador->setCurrentIndex(f.codPagador ? m_pagador->findData(*f.codPagador) : -1);
    m_dtCria->setText(dates::toDisplay(f.dtCria.date()));
    m_dtIni->setDate(f.dtIni);
    m_dtFim->setDate(f.dtFim);
    // A month outside the list (a duplicate's "????????") shows as it is stored.
    m_mes->setCurrentIndex(m_mes->findText(f.periodo));
    m_mes->setPlaceholderText(m_mes->currentIndex() < 0 ? mesReferenciaMostrado(f.periodo) : QString());
    {
        const QSignalBlocker blocker(m_descricao);
        m_descricao->setPlainText(f.descricao);
    }

    // A closed sheet keeps its name, description, month and period; process and payer
    // stay open to change.
    m_nome->setReadOnly(f.fechada);
    m_descricao->setReadOnly(f.fechada);
    m_mes->setEnabled(!f.fechada);
    m_dtIni->setReadOnly(f.fechada);
    m_dtFim->setReadOnly(f.fechada);
}

Folha TfrmFolhaPag::folhaDosCampos() const
{
    Folha folha = m_folha;
    folha.nome = m_nome->text();
    folha.processo = m_processo->text();
    folha.codPagador =
        m_pagador->currentIndex() >= 0 ? std::optional<int>(m_pagador->currentData().toInt()) : std::nullopt;
    folha.dtIni = m_dtIni->date();
    folha.dtFim = m_dtFim->date();
    if (m_mes->currentIndex() >= 0)
        folha.periodo = m_mes->currentText();
    folha.descricao = m_descricao->toPlainText();
    return folha;
}

void TfrmFolhaPag::marcarAlteracao()
{
    // Not from an item page, which shows the stored sheet.
    if (m_pages->currentWidget() == m_editPage && m_sessao.markChanged())
        atualizarBotoes();
}

void TfrmFolhaPag::salvar()
{
    if (!m_sessao.maySave())
        return;
    Folha folha = folhaDosCampos();
    std::optional<FieldError> recusa;
    if (!guardedWrite(
            m_ui, [&] { recusa = m_folhas.salvar(folha); }, [&](EditConflict::Kind) { reabrirGravada(); }))
        return;
    if (recusa) {
        if (QWidget *campo = fieldByCaption(m_editPage, recusa->field))
            campo->setFocus();
        return;
    }
    m_folha = folha;
    m_sessao.finish();
    preencherCampos();
    carregarItens();
    atualizarBotoes();

    bool escolherAgora = false;
    guarded(m_ui, [&] { escolherAgora = m_folhas.perguntarProjeto(*m_folha.codigo); });
    // Unlike the double-click on the grid, the answer opens the link window whatever the
    // sheet's state: an administrator who just stored a closed sheet may link it here.
    if (escolherAgora)
        abrirVinculo(std::nullopt, true);
}

void TfrmFolhaPag::cancelar()
{
    if (m_sessao.isNew()) {
        m_sessao.leave();
        m_pages->setCurrentWidget(m_listPage);
        recarregarLista(std::nullopt, Posicao::Ultima);
        m_lista->setFocus();
        return;
    }
    m_sessao.finish();
    preencherCampos();
    atualizarBotoes();
}

void TfrmFolhaPag::reabrirGravada()
{
    const std::optional<Folha> lida = m_folha.codigo ? m_folhas.ler(*m_folha.codigo) : std::nullopt;
    if (!lida) {
        m_sessao.leave();
        m_pages->setCurrentWidget(m_listPage);
        m_itens->setRowCount(0);
        recarregarLista(std::nullopt, Posicao::Primeira);
        return;
    }
    abrirEdicao(*lida, EditSession::Opening::Stored);
}

void TfrmFolhaPag::fecharEdicao()
{
    if (!m_sessao.mayLeave())
        return;
    m_sessao.leave();
    m_pages->setCurrentWidget(m_listPage);
    m_itens->setRowCount(0);
    if (m_veioDeAdicionar)
        recarregarLista(std::nullopt, Posicao::Ultima);
    else
        recarregarLista(m_folha.codigo, Posicao::Primeira);
    m_lista->setFocus();
}

void TfrmFolhaPag::escapar()
{
    if (m_cancelar->isEnabled()) {
        // A key is pressed by mistake more easily than a button.
        if (m_ui.confirm(QString::fromUtf16(PerguntaDescartar)))
            cancelar();
    } else if (m_fecharEdicao->isEnabled()) {
        fecharEdicao();
    }
}

void TfrmFolhaPag::vincularProjeto()
{
    // Only a stored, unchanged, open sheet gets its links edited.
    if (m_sessao.hasChanges() || m_folha.fechada || !m_folha.codigo)
        return;
    std::optional<int> vinculo;
    const int row = m_projetosConfigurados->currentDataRow();
    if (row >= 0 && row < m_projetosDaFolha.size())
        vinculo = m_projetosDaFolha.at(row).codigo;
    else if (!m_projetosDaFolha.isEmpty())
        vinculo = m_projetosDaFolha.first().codigo;
    abrirVinculo(vinculo);
}

void TfrmFolhaPag::abrirVinculo(std::optional<int> vinculo, bool jaRespondida)
{
    TfrmFolhaProjeto janela(
        m_folhas, m_ui, *m_folha.codigo, vinculo,
        jaRespondida ? TfrmFolhaProjeto::Pergunta::JaRespondida : TfrmFolhaProjeto::Pergunta::AoSalvar, this);
    janela.exec();
    carregarProjetos();
}

void TfrmFolhaPag::carregarProjetos()
{
    m_projetosDaFolha.clear();
    if (m_folha.codigo) {
        guarded(m_ui, [&] { m_projetosDaFolha = m_folhas.projetosDaFolha(*m_folha.codigo); });
    }
    m_projetos->setRowCount(int(m_projetosDaFolha.size()));
    for (int row = 0; row < m_projetosDaFolha.size(); ++row) {
        const OpcaoFolha &projeto = m_projetosDaFolha.at(row);
        preencherLinha(m_projetos, row, {QString::number(projeto.codigo), projeto.nome});
    }
    m_projetosConfigurados->rowsFilled();
}

void TfrmFolhaPag::carregarItens()
{
    QList<ItemFolhaLinha> itens;
    if (m_folha.codigo) {
        guarded(m_ui, [&] { itens = m_folhas.itens(*m_folha.codigo); });
    }
    m_itens->setRowCount(int(itens.size()));
    for (int row = 0; row < itens.size(); ++row) {
        const ItemFolhaLinha &i = itens.at(row);
        preencherLinha(m_itens, row,
                       {i.cpf, i.nome, i.tipoCadastro, i.bruto.toString(), i.funcao, i.qtdFuncao.toString(),
                        i.inss.toString(), i.ir.toString(), i.liquido.toString(), i.formaPgto, i.banco,
                        i.agencia, i.conta, i.dv});
    }
    m_itensConfigurados->rowsFilled();
}

void TfrmFolhaPag::atualizarBotoes()
{
    // The item pages read the stored sheet: not while it is being created or changed.
    enableEditButtons(m_sessao, m_salvar, m_cancelar, {m_fecharEdicao, m_modoEdicao, m_comprovante});
    m_modoEdicao->setVisible(!m_folha.fechada);
    // The month's end reads the stored sheet, and only an open one.
    const bool mes = m_folha.codigo && !m_sessao.hasChanges() && !m_folha.fechada;
    m_calcularEdicao->setEnabled(mes);
    m_fecharFolhaEdicao->setEnabled(mes);
    // The same condition as the link window's (vincularProjeto).
    m_associarProjeto->setEnabled(mes);
}

std::optional<int> TfrmFolhaPag::currentSheet() const
{
    return m_folha.codigo;
}

void TfrmFolhaPag::showItemPage(QWidget *page)
{
    if (m_itemPage) {
        m_pages->removeWidget(m_itemPage);
        m_itemPage->deleteLater();
    }
    m_itemPage = page;
    m_pages->addWidget(page);
    m_pages->setCurrentWidget(page);
    // The page's own keys (Ctrl+F, Ctrl+P) win over the window's: with two owners of one
    // key Qt presses neither.
    const QList<QShortcut *> daPagina = page->findChildren<QShortcut *>();
    for (QShortcut *daJanela : findChildren<QShortcut *>(Qt::FindDirectChildrenOnly)) {
        daJanela->setEnabled(
            std::none_of(daPagina.cbegin(), daPagina.cend(),
                         [daJanela](const QShortcut *outra) { return outra->key() == daJanela->key(); }));
    }
    // Moving the page into this window keeps only part of its Tab order: it is laid again.
    orderTabsAsLaidOut(page);
    // The page's first field, not whatever follows the hidden button that opened it.
    page->setFocus();
}

void TfrmFolhaPag::returnFromItemPage()
{
    for (QShortcut *daJanela : findChildren<QShortcut *>(Qt::FindDirectChildrenOnly))
        daJanela->setEnabled(true);
    m_pages->setCurrentWidget(m_editPage);
    if (m_itemPage) {
        m_pages->removeWidget(m_itemPage);
        m_itemPage->deleteLater();
        m_itemPage = nullptr;
    }
    if (m_sessao.state() == EditSession::State::Edit) {
        m_sessao.finish();
        preencherCampos();
    }
    carregarItens();
    atualizarBotoes();
    m_fecharEdicao->setFocus();
}

} // namespace kelm
