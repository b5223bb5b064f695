#include "session/ui/tfrmusuarios.h"

#include "common/interaction.h"
#include "session/tdmprincipal.h"
#include "widgets/editbuttons.h"
#include "widgets/fieldsupport.h"
#include "widgets/guarded.h"
#include "widgets/listsetup.h"
#include "widgets/mdichild.h"
#include "widgets/typingguard.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kelm
{

namespace
{

const QStringList gridColumns{CampoUsuario, CampoNomeCompleto, CampoNivelAcesso,
                              QStringLiteral("Bloqueado?")};

QString yesNo(const std::optional<bool> &value)
{
    if (!value)
        return {};
    return *value ? QStringLiteral("Sim") : QStringLiteral("Não");
}

QHBoxLayout *buttonRow(std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *button : buttons)
        row->addWidget(button);
    return row;
}

} // namespace

TfrmUsuarios::TfrmUsuarios(TdmPrincipal &dm, Interaction &ui, QWidget *parent)
    : QWidget(parent)
    , m_ui(ui)
    , m_register(dm.connection(), SessionAudit(dm))
{
    setWindowTitle(QStringLiteral("CADASTRO DE USUÁRIOS"));

    m_pages = new QTabWidget(this);
    m_pages->addTab(buildGridPage(), QStringLiteral("Grade de Usuários"));
    m_pages->addTab(buildEditPage(), QStringLiteral("Dados do Usuário"));
    connect(m_pages, &QTabWidget::currentChanged, this, &TfrmUsuarios::pageChanged);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);

    guarded(m_ui, [&] { m_nivel->addItems(m_register.accessLevels()); });
    reload({});
    updateButtons();
    resize(640, 400);
}

QWidget *TfrmUsuarios::buildGridPage()
{
    auto *page = new QWidget;
    m_grid = new QTableWidget(0, int(gridColumns.size()), page);
    m_grid->setHorizontalHeaderLabels(gridColumns);
    m_grid->setAccessibleName(QStringLiteral("Grade de Usuários"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_gridSetup = ListSetup::install(m_grid, QStringLiteral("usuarios"), {{}, 1});
    connect(m_gridSetup, &ListSetup::currentDataRowChanged, this, &TfrmUsuarios::updateButtons);
    // Double click and Enter both activate a row.
    connect(m_grid, &QTableWidget::activated, this, &TfrmUsuarios::editar);

    m_adicionar = new QPushButton(QStringLiteral("&Adicionar"), page);
    m_editar = new QPushButton(QStringLiteral("&Editar"), page);
    m_excluir = new QPushButton(QStringLiteral("E&xcluir"), page);
    m_fecharGrade = new QPushButton(QStringLiteral("&Fechar"), page);
    connect(m_adicionar, &QPushButton::clicked, this, &TfrmUsuarios::adicionar);
    connect(m_editar, &QPushButton::clicked, this, &TfrmUsuarios::editar);
    connect(m_excluir, &QPushButton::clicked, this, &TfrmUsuarios::excluir);
    connect(m_fecharGrade, &QPushButton::clicked, this, [this] { closeMdiChild(this); });

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_grid);
    layout->addLayout(buttonRow({m_adicionar, m_editar, m_excluir, m_fecharGrade}));
    return page;
}

QWidget *TfrmUsuarios::buildEditPage()
{
    auto *page = new QWidget;
    m_id = new QLineEdit(page);
    setLengthLimit(m_id, 25);
    convertTypedLetters(m_id, LetterCase::Lower);
    m_nome = new QLineEdit(page);
    setLengthLimit(m_nome, 80);
    convertTypedLetters(m_nome, LetterCase::Upper);
    m_nivel = new QComboBox(page);
    m_bloqueado = new QCheckBox(CampoAcessoBloqueado, page);
    m_bloqueado->setAccessibleName(CampoAcessoBloqueado);

    auto *form = new QFormLayout;
    addCaptionedRow(form, CampoUsuario, m_id);
    addCaptionedRow(form, CampoNomeCompleto, m_nome);
    addCaptionedRow(form, CampoNivelAcesso, m_nivel);
    form->addRow(QString(), m_bloqueado);

    // Only what the person does starts an edit, not the loading of a row.
    connect(m_id, &QLineEdit::textEdited, this, &TfrmUsuarios::markChanged);
    connect(m_nome, &QLineEdit::textEdited, this, &TfrmUsuarios::markChanged);
    connect(m_nivel, &QComboBox::activated, this, &TfrmUsuarios::markChanged);
    connect(m_bloqueado, &QCheckBox::clicked, this, &TfrmUsuarios::markChanged);

    m_salvar = new QPushButton(QStringLiteral("&Salvar"), page);
    m_cancelar = new QPushButton(QStringLiteral("&Cancelar"), page);
    m_novo = new QPushButton(QStringLiteral("&Novo"), page);
    m_fecharEdicao = new QPushButton(QStringLiteral("&Fechar"), page);
    connect(m_salvar, &QPushButton::clicked, this, &TfrmUsuarios::salvar);
    connect(m_cancelar, &QPushButton::clicked, this, &TfrmUsuarios::cancelar);
    connect(m_novo, &QPushButton::clicked, this, &TfrmUsuarios::novo);
    connect(m_fecharEdicao, &QPushButton::clicked, this, &TfrmUsuarios::leaveEditPage);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttonRow({m_salvar, m_cancelar, m_novo, m_fecharEdicao}));
    addEditShortcuts(page, m_salvar, m_cancelar, &m_ui);
    return page;
}

void TfrmUsuarios::reload(const QString &currentId, int fallbackRow)
{
    if (!guarded(m_ui, [&] { m_users = m_register.list(); }))
        m_users.clear();
    m_grid->clearContents();
    m_grid->setRowCount(int(m_users.size()));
    int current = -1;
    for (int row = 0; row < m_users.size(); ++row) {
        const UserRecord &user = m_users.at(row);
        const QStringList cells{user.id, user.nome, user.nivel, yesNo(user.bloqueado)};
        for (int column = 0; column < cells.size(); ++column)
            m_grid->setItem(row, column, new QTableWidgetItem(cells.at(column)));
        if (!currentId.isEmpty() && user.id == currentId)
            current = row;
    }
    m_gridSetup->rowsFilled();
    if (current < 0 && !m_users.isEmpty())
        current = m_gridSetup->dataRow(qBound(0, fallbackRow, int(m_users.size()) - 1));
    m_gridSetup->selectDataRow(current);
}

const UserRecord *TfrmUsuarios::currentUser() const
{
    const int row = m_gridSetup ? m_gridSetup->currentDataRow() : -1;
    return row >= 0 && row < m_users.size() ? &m_users.at(row) : nullptr;
}

void TfrmUsuarios::adicionar()
{
    if (!m_session.hasChanges())
        openRow({}, EditSession::Opening::New);
}

void TfrmUsuarios::editar()
{
    // A row left in editing while the grid is shown: back to it.
    if (m_session.hasChanges()) {
        showEditPage();
        return;
    }
    const UserRecord *user = currentUser();
    if (!user || !UserRegister::mayEdit(user->id, m_ui))
        return;
    openRow(*user, EditSession::Opening::Stored);
}

void TfrmUsuarios::excluir()
{
    if (m_session.hasChanges())
        return;
    const UserRecord *user = currentUser();
    if (!user || !UserRegister::mayDelete(user->id, m_ui))
        return;
    if (!m_ui.confirm(QStringLiteral("Confirma exclusão do usuário?")))
        return;
    const int row = m_grid->currentRow();
    guarded(m_ui, [&] { m_register.remove(user->id); });
    reload({}, row);
}

void TfrmUsuarios::salvar()
{
    if (savePending())
        leaveEditPage();
}

void TfrmUsuarios::cancelar()
{
    m_session.finish();
    leaveEditPage();
}

void TfrmUsuarios::novo()
{
    if (m_session.hasChanges() && !savePending())
        return;
    openRow({}, EditSession::Opening::New);
}

void TfrmUsuarios::openRow(const UserRecord &record, EditSession::Opening opening)
{
    m_record = record;
    m_session.begin(opening);
    m_id->setText(record.id);
    m_nome->setText(record.nome);
    // A level missing from the list shows blank and is kept unless another is chosen.
    m_nivel->setCurrentIndex(m_nivel->findText(record.nivel));
    m_bloqueado->setChecked(record.bloqueado.value_or(false));
    showEditPage();
    m_id->setFocus();
}

void TfrmUsuarios::showEditPage()
{
    updateButtons();
    m_pages->setCurrentIndex(EditPage);
}

void TfrmUsuarios::leaveEditPage()
{
    m_pages->setCurrentIndex(GridPage);
    m_grid->setFocus();
}

void TfrmUsuarios::pageChanged(int index)
{
    // An unchanged row is let go with its page; a changed one waits for Salvar or Cancelar.
    if (index == GridPage && !m_session.hasChanges())
        m_session.leave();
    updateButtons();
}

void TfrmUsuarios::markChanged()
{
    if (m_session.markChanged())
        updateButtons();
}

UserRecord TfrmUsuarios::fromFields() const
{
    UserRecord record = m_record;
    record.id = m_id->text();
    record.nome = m_nome->text();
    if (m_nivel->currentIndex() >= 0)
        record.nivel = m_nivel->currentText();
    record.bloqueado = m_bloqueado->isChecked();
    return record;
}

bool TfrmUsuarios::savePending()
{
    UserRecord record = fromFields();
    std::optional<FieldError> refused;
    bool conflict = false;
    if (!guardedWrite(
            m_ui, [&] { refused = m_register.save(record, m_session.isNew(), m_record.id); },
            [&](EditConflict::Kind) { conflict = true; })) {
        if (conflict)
            reopenStored();
        else
            showEditPage();
        return false;
    }
    if (refused) {
        m_ui.error(refused->message);
        showEditPage();
        if (QWidget *field = fieldByCaption(this, refused->field))
            field->setFocus();
        return false;
    }
    m_record = record;
    m_session.finish();
    reload(record.id);
    updateButtons();
    return true;
}

void TfrmUsuarios::reopenStored()
{
    const QString id = m_record.id;
    reload(id);
    for (const UserRecord &user : std::as_const(m_users)) {
        if (user.id == id) {
            openRow(user, EditSession::Opening::Stored);
            return;
        }
    }
    m_session.leave();
    leaveEditPage();
}

void TfrmUsuarios::updateButtons()
{
    // The grid stays on the row in editing until it is saved or cancelled.
    enableEditButtons(m_session, m_salvar, m_cancelar, {m_fecharEdicao, m_grid, m_adicionar, m_excluir});
    // Editar and Excluir need a user; Editar also brings back a row left in editing.
    const bool hasUser = currentUser() != nullptr;
    m_editar->setEnabled(hasUser || m_session.hasChanges());
    if (!hasUser)
        m_excluir->setEnabled(false);
    m_pages->setTabEnabled(EditPage, m_session.isOpen());
}

void TfrmUsuarios::closeEvent(QCloseEvent *event)
{
    if (m_pages->currentIndex() == EditPage) {
        event->ignore();
        return;
    }
    if (m_session.hasChanges()) {
        if (m_ui.confirm(QStringLiteral("Deseja salvar as alterações?"))) {
            if (!savePending()) {
                event->ignore();
                return;
            }
        } else {
            m_session.finish();
        }
    }
    event->accept();
}

} // namespace kelm
