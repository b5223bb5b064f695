#pragma once

#include "common/editconflict.h"
#include "common/editsession.h"
#include "common/fielderror.h"
#include "widgets/listsetup.h"

#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace kelm
{

class Interaction;

// The list page and editing page that the register windows share. A subclass supplies the
// rows, the editing fields and the calls into its data module; this class keeps the page
// shown, the editing of its row (EditSession) and the button states: "Salvar" and "Cancelar"
// only while there are changes, the page's "Fechar" only while there are none. The window
// refuses to close while the editing page is shown.
class RegisterWindow : public QWidget
{
    Q_OBJECT

public:
    using State = EditSession::State;
    State state() const { return m_session.state(); }
    bool editPageShown() const;

protected:
    struct Setup {
        QString title;
        QStringList columns;
        QString listName; // accessible name of the list
        QWidget *editor;  // the fields of the editing page
        bool withNovo;    // the editing page's "&Novo"
        QString listKey;  // where the person's column widths are kept
        ListColumns listColumns;
    };

    RegisterWindow(Interaction &ui, QWidget *parent);
    // Builds both pages and reads the list; called once from the subclass constructor.
    void build(const Setup &setup);

    // The rows of the list, read again from the database (may raise DbError).
    virtual void readRows() = 0;
    virtual int rowCount() const = 0;
    virtual QStringList cells(int row) const = 0;
    // Identifies a row across a reload.
    virtual QVariant rowKey(int row) const = 0;
    // Refusals of the protected rows; they speak to the person themselves.
    virtual bool mayEdit(int /*row*/) { return true; }
    virtual bool mayDelete(int /*row*/) { return true; }
    virtual QString deleteQuestion() const = 0;
    // Deletes a row (may raise DbError).
    virtual void deleteRow(int row) = 0;
    // Puts a listed row, or a new row when `row` is empty, into the fields.
    virtual void showRow(std::optional<int> row) = 0;
    virtual QWidget *firstField() const = 0;
    // Writes the row on the editing page (may raise DbError). On success returns nothing
    // and sets `key` to the written row's key.
    virtual std::optional<FieldError> writeRow(bool isNew, QVariant &key) = 0;

    // Typing into a watched field starts editing the row.
    void watch(QLineEdit *field);
    void watch(QPlainTextEdit *field);
    void watch(QComboBox *field);

    Interaction &ui() const { return m_ui; }
    QTableWidget *list() const { return m_list; }

    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    enum Page { ListPage = 0, EditPage = 1 };

    QWidget *buildListPage(const Setup &setup);
    QWidget *buildEditPage(const Setup &setup);

    void adicionar();
    void editar();
    void excluir();
    void salvar();
    void cancelar();
    void novo();
    void voltarParaLista();

    void reload(const QVariant &key, int fallbackRow = 0);
    void openRow(std::optional<int> row, EditSession::Opening opening);
    // Writes the row on the editing page; false after a refusal, which leaves the row in
    // editing with what was typed and the focus on the field concerned.
    bool savePending();
    // Another workstation changed or deleted the row being saved: the list is read again and
    // the row shown as stored now, or the list when it is gone.
    void reopenStored(EditConflict::Kind kind);
    void markChanged();
    void updateButtons();
    // "Editar" and "Excluir" need a row.
    void updateListButtons();

    Interaction &m_ui;
    EditSession m_session;
    QStackedWidget *m_pages = nullptr;
    QTableWidget *m_list = nullptr;
    ListSetup *m_listSetup = nullptr;
    QPushButton *m_editar = nullptr;
    QPushButton *m_excluir = nullptr;
    QPushButton *m_salvar = nullptr;
    QPushButton *m_cancelar = nullptr;
    QPushButton *m_novo = nullptr;
    QPushButton *m_fecharEdicao = nullptr;
};

} // namespace kelm
