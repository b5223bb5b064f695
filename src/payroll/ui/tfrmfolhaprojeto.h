#pragma once

#include <QDialog>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kelm
{

class Interaction;
class TdmFolha;

// "Projetos associados à folha": edits one project link of a sheet. Choosing a project
// changes the link (or starts the sheet's first one) until "Salvar", "Cancelar" or "Excluir".
class TfrmFolhaProjeto : public QDialog
{
    Q_OBJECT

public:
    TfrmFolhaProjeto(TdmFolha &folhas, Interaction &ui, int codFolha, std::optional<int> vinculo,
                     QWidget *parent = nullptr);

private:
    void escolher(int index);
    void salvar();
    void cancelar();
    void excluir();
    void mostrar(std::optional<int> projeto);
    void atualizarBotoes();

    TdmFolha &m_folhas;
    Interaction &m_ui;
    int m_codFolha;
    std::optional<int> m_vinculo;   // the link as stored
    std::optional<int> m_escolhido; // a change not yet stored

    QLineEdit *m_codigo = nullptr;
    QComboBox *m_nome = nullptr;
    QPushButton *m_salvar = nullptr;
    QPushButton *m_cancelar = nullptr;
    QPushButton *m_excluir = nullptr;
    QPushButton *m_fechar = nullptr;
};

} // namespace kelm
