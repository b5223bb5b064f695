#pragma once

#include "common/editsession.h"
#include "session/users.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kelm
{

class ListSetup;

class Interaction;
class TdmPrincipal;

inline const QString CampoNivelAcesso = QStringLiteral("Nível de Acesso");
inline const QString CampoAcessoBloqueado = QStringLiteral("Acesso Bloqueado");

// "CADASTRO DE USUÁRIOS": a grid page and an edit page over tbl_usuario. The caller checks
// the access level before creating it. The checks and the ADMINISTRADOR protections are the
// core's (UserRegister); this window only follows the register-window pattern.
class TfrmUsuarios : public QWidget
{
    Q_OBJECT

public:
    TfrmUsuarios(TdmPrincipal &dm, Interaction &ui, QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    enum Page { GridPage = 0, EditPage = 1 };

    QWidget *buildGridPage();
    QWidget *buildEditPage();

    void adicionar();
    void editar();
    void excluir();
    void salvar();
    void cancelar();
    void novo();

    void reload(const QString &currentId, int fallbackRow = 0);
    const UserRecord *currentUser() const;
    void openRow(const UserRecord &record, EditSession::Opening opening);
    void showEditPage();
    void leaveEditPage();
    void pageChanged(int index);
    void markChanged();
    UserRecord fromFields() const;
    // Writes the pending row; false after a refusal, which leaves the row in editing with
    // the focus on the field concerned.
    bool savePending();
    // Another workstation changed or deleted the row being saved: the grid is read again and
    // the row shown as stored now, or the grid when it is gone.
    void reopenStored();
    void updateButtons();

    Interaction &m_ui;
    UserRegister m_register;
    QList<UserRecord> m_users;
    UserRecord m_record; // the row on the edit page as it was read
    // The row on the edit page; a changed row stays open while the grid is shown.
    EditSession m_session;

    QTabWidget *m_pages = nullptr;
    QTableWidget *m_grid = nullptr;
    ListSetup *m_gridSetup = nullptr;
    QLineEdit *m_id = nullptr;
    QLineEdit *m_nome = nullptr;
    QComboBox *m_nivel = nullptr;
    QCheckBox *m_bloqueado = nullptr;
    QPushButton *m_adicionar = nullptr;
    QPushButton *m_editar = nullptr;
    QPushButton *m_excluir = nullptr;
    QPushButton *m_fecharGrade = nullptr;
    QPushButton *m_salvar = nullptr;
    QPushButton *m_cancelar = nullptr;
    QPushButton *m_novo = nullptr;
    QPushButton *m_fecharEdicao = nullptr;
};

} // namespace kelm
