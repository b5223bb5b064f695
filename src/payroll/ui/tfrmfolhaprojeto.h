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
    // Whether "Salvar" asks first: not when the person has just said they want to choose one.
    enum class Pergunta { AoSalvar, JaRespondida };

    TfrmFolhaProjeto(TdmFolha &folhas, Interaction &ui, int codFolha, std::optional<int> vinculo,
                     Pergunta pergunta = Pergunta::AoSalvar, QWidget *parent = nullptr);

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
    Pergunta m_pergunta;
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
