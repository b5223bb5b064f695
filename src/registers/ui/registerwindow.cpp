#include "registers/ui/registerwindow.h"

#include "common/interaction.h"
#include "widgets/editbuttons.h"
#include "widgets/fieldsupport.h"
#include "widgets/guarded.h"
#include "widgets/mdichild.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kelm
{

namespace
{

QHBoxLayout *buttonRow(std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *button : buttons) {
        if (button)
            row->addWidget(button);
    }
    return row;
}

} // namespace

RegisterWindow::RegisterWindow(Interaction &ui, QWidget *parent)
    : QWidget(parent)
    , m_ui(ui)
{
}

bool RegisterWindow::editPageShown() const
{
    return m_pages && m_pages->currentIndex() == EditPage;
}

void RegisterWindow::build(const Setup &setup)
{
    setWindowTitle(setup.title);
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(buildListPage(setup));
    m_pages->addWidget(buildEditPage(setup));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    reload({});
    updateButtons();
}

QWidget *RegisterWindow::buildListPage(const Setup &setup)
{
    auto *page = new QWidget;
    m_list = new QTableWidget(0, int(setup.columns.size()), page);
    m_list->setHorizontalHeaderLabels(setup.columns);
    m_list->setAccessibleName(setup.listName);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->hide();
    m_listSetup = ListSetup::install(m_list, setup.listKey, setup.listColumns);
    connect(m_listSetup, &ListSetup::currentDataRowChanged, this, &RegisterWindow::updateListButtons);
    // Double click and Enter both activate a row.
    connect(m_list, &QTableWidget::activated, this, &RegisterWindow::editar);

    auto *adicionar = new QPushButton(QStringLiteral("Adicionar"), page);
    auto *editar = m_editar = new QPushButton(QStringLiteral("Editar"), page);
    auto *excluir = m_excluir = new QPushButton(QStringLiteral("Excluir"), page);
    auto *fechar = new QPushButton(QStringLiteral("&Fechar"), page);
    setHint(fechar, QStringLiteral("Fecha o formulário."));
    connect(adicionar, &QPushButton::clicked, this, &RegisterWindow::adicionar);
    connect(editar, &QPushButton::clicked, this, &RegisterWindow::editar);
    connect(excluir, &QPushButton::clicked, this, &RegisterWindow::excluir);
    connect(fechar, &QPushButton::clicked, this, [this] { closeMdiChild(this); });

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_list);
    layout->addLayout(buttonRow({adicionar, editar, excluir, fechar}));
    return page;
}

QWidget *RegisterWindow::buildEditPage(const Setup &setup)
{
    auto *page = new QWidget;
    m_salvar = new QPushButton(QStringLiteral("&Salvar"), page);
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"), page);
    if (setup.withNovo) {
        m_novo = new QPushButton(QStringLiteral("&Novo"), page);
        connect(m_novo, &QPushButton::clicked, this, &RegisterWindow::novo);
    }
    m_fecharEdicao = new QPushButton(QStringLiteral("Fechar"), page);
    connect(m_salvar, &QPushButton::clicked, this, &RegisterWindow::salvar);
    connect(m_cancelar, &QPushButton::clicked, this, &RegisterWindow::cancelar);
    connect(m_fecharEdicao, &QPushButton::clicked, this, &RegisterWindow::voltarParaLista);

    auto *layout = new QVBoxLayout(page);
    setup.editor->setParent(page);
    layout->addWidget(setup.editor);
    layout->addStretch();
    layout->addLayout(buttonRow({m_salvar, m_cancelar, m_novo, m_fecharEdicao}));
    addEditShortcuts(page, m_salvar, m_cancelar, &m_ui);
    return page;
}

void RegisterWindow::watch(QLineEdit *field)
{
    connect(field, &QLineEdit::textEdited, this, &RegisterWindow::markChanged);
}

void RegisterWindow::watch(QPlainTextEdit *field)
{
    // Loading a row sets the text with the field's signals blocked, so this is the person typing.
    connect(field, &QPlainTextEdit::textChanged, this, &RegisterWindow::markChanged);
}

void RegisterWindow::watch(QComboBox *field)
{
    connect(field, &QComboBox::activated, this, &RegisterWindow::markChanged);
}

void RegisterWindow::reload(const QVariant &key, int fallbackRow)
{
    guarded(m_ui, [&] { readRows(); });
    const int rows = rowCount();
    m_list->clearContents();
    m_list->setRowCount(rows);
    int current = -1;
    for (int row = 0; row < rows; ++row) {
        const QStringList values = cells(row);
        for (int column = 0; column < values.size(); ++column)
            m_list->setItem(row, column, new QTableWidgetItem(values.at(column)));
        if (key.isValid() && rowKey(row) == key)
            current = row;
    }
    m_listSetup->rowsFilled();
    if (current < 0 && rows > 0)
        current = m_listSetup->dataRow(qBound(0, fallbackRow, rows - 1));
    m_listSetup->selectDataRow(current);
}

void RegisterWindow::adicionar()
{
    openRow(std::nullopt, EditSession::Opening::New);
}

void RegisterWindow::editar()
{
    const int row = m_listSetup->currentDataRow();
    if (row < 0 || row >= rowCount() || !mayEdit(row))
        return;
    openRow(row, EditSession::Opening::Stored);
}

void RegisterWindow::excluir()
{
    const int row = m_listSetup->currentDataRow();
    if (row < 0 || row >= rowCount() || !mayDelete(row))
        return;
    if (!m_ui.confirm(deleteQuestion()))
        return;
    const int shownAt = m_list->currentRow();
    guarded(m_ui, [&] { deleteRow(row); });
    reload(rowKey(row), shownAt);
}

void RegisterWindow::salvar()
{
    if (savePending())
        voltarParaLista();
}

void RegisterWindow::cancelar()
{
    voltarParaLista();
}

void RegisterWindow::novo()
{
    if (m_session.hasChanges() && !savePending())
        return;
    openRow(std::nullopt, EditSession::Opening::New);
}

void RegisterWindow::voltarParaLista()
{
    // Whatever was not written is let go, a row being inserted included.
    m_session.leave();
    m_pages->setCurrentIndex(ListPage);
    updateButtons();
    m_list->setFocus();
}

void RegisterWindow::openRow(std::optional<int> row, EditSession::Opening opening)
{
    m_session.begin(opening);
    showRow(row);
    m_pages->setCurrentIndex(EditPage);
    updateButtons();
    firstField()->setFocus();
}

bool RegisterWindow::savePending()
{
    QVariant key;
    std::optional<FieldError> refused;
    if (!guardedWrite(
            m_ui, [&] { refused = writeRow(m_session.isNew(), key); },
            [&](EditConflict::Kind kind) { reopenStored(kind); }))
        return false;
    if (refused) {
        m_ui.error(refused->message);
        if (QWidget *field = fieldByCaption(this, refused->field))
            field->setFocus();
        return false;
    }
    m_session.finish();
    reload(key);
    updateButtons();
    return true;
}

void RegisterWindow::reopenStored(EditConflict::Kind kind)
{
    const int row = m_listSetup->currentDataRow();
    const QVariant edited = row >= 0 && row < rowCount() ? rowKey(row) : QVariant();
    reload(edited, m_list->currentRow());
    const int current = m_listSetup->currentDataRow();
    if (kind == EditConflict::Kind::Deleted || !edited.isValid() || current < 0 ||
        rowKey(current) != edited) {
        voltarParaLista();
        return;
    }
    openRow(current, EditSession::Opening::Stored);
}

void RegisterWindow::markChanged()
{
    if (m_session.markChanged())
        updateButtons();
}

void RegisterWindow::updateButtons()
{
    enableEditButtons(m_session, m_salvar, m_cancelar, {m_fecharEdicao});
}

void RegisterWindow::updateListButtons()
{
    const int row = m_listSetup->currentDataRow();
    const bool hasRow = row >= 0 && row < rowCount();
    m_editar->setEnabled(hasRow);
    m_excluir->setEnabled(hasRow);
}

void RegisterWindow::closeEvent(QCloseEvent *event)
{
    if (m_session.mayClose())
        event->accept();
    else
        event->ignore();
}

void RegisterWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window opens with the focus on the list.
    if (!editPageShown())
        m_list->setFocus();
}

} // namespace kelm
