#pragma once

#include <QWidget>

class QCheckBox;
class QFormLayout;
class QLineEdit;
class QPushButton;

namespace kelm
{

class Interaction;
class TdmPrincipal;

// Workspace window "Informações do Setor": edits the sector that heads the reports.
class TfrmSetor : public QWidget
{
    Q_OBJECT

public:
    TfrmSetor(TdmPrincipal &dm, Interaction &ui, QWidget *parent = nullptr);

    bool isEditing() const { return m_editing; }

public Q_SLOTS:
    // False when the database refused the write; the typed values stay.
    bool salvar();
    void cancelar();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLineEdit *addField(QFormLayout *form, const QString &caption, const QString &hint);
    void carregar();
    void setEditing(bool editing);

    TdmPrincipal &m_dm;
    Interaction &m_ui;
    QLineEdit *m_nome = nullptr;
    QLineEdit *m_endereco = nullptr;
    QLineEdit *m_telefone = nullptr;
    QCheckBox *m_dispensaIr = nullptr;
    bool m_dispensaIrGravada = false;
    QPushButton *m_salvar = nullptr;
    QPushButton *m_cancelar = nullptr;
    QPushButton *m_fechar = nullptr;
    bool m_editing = false;
};

} // namespace kelm
