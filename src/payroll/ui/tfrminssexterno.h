#pragma once

#include "payroll/tdminssexterno.h"

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kelm
{

class ListSetup;

class CampoData;
class Interaction;
class TdmPrincipal;

// "Cadastro de Contribuições Externas - INSS": the person's payments from other paying
// sources, one month at a time. Browsing (list enabled, fields read-only) or editing one
// row (added or double-clicked); the buttons follow the state. No close box.
class TfrmInssExterno : public QDialog
{
    Q_OBJECT

public:
    TfrmInssExterno(TdmPrincipal &dm, Interaction &ui, const QString &cpf, const QString &nome,
                    QWidget *parent = nullptr);

public Q_SLOTS:
    // Esc does what "Fechar" does, and only when "Fechar" is offered.
    void reject() override;

private:
    void atualizar();
    void recarregar();
    void mostrarLinhaAtual();
    void adicionar();
    void editarLinha();
    void salvar();
    void cancelar();
    void excluir();
    void fechar();
    void definirEstado(bool editando);
    void atualizarExcluir();
    RecebimentoExterno linhaDosCampos() const;
    std::optional<RecebimentoExterno> linhaAtual() const;

    TdmPrincipal &m_dm;
    Interaction &m_ui;
    TdmInssExterno m_inss;
    QList<RecebimentoExterno> m_linhas;
    QDate m_filtro; // the month the list shows
    std::optional<RecebimentoExterno> m_editando;

    CampoData *m_data = nullptr;
    QPushButton *m_atualizar = nullptr;
    QTableWidget *m_lista = nullptr;
    ListSetup *m_listaConfigurada = nullptr;
    QLineEdit *m_origem = nullptr;
    CampoData *m_dataPagamento = nullptr;
    QLineEdit *m_bruto = nullptr;
    QLineEdit *m_valorInss = nullptr;
    QPushButton *m_adicionar = nullptr;
    QPushButton *m_salvar = nullptr;
    QPushButton *m_cancelar = nullptr;
    QPushButton *m_excluir = nullptr;
    QPushButton *m_fechar = nullptr;
};

} // namespace kelm
