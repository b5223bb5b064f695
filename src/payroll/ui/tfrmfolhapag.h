#pragma once

#include "common/editsession.h"
#include "payroll/tdmfolha.h"

#include <QKeySequence>
#include <QWidget>
#include <optional>

class QAction;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;

namespace kelm
{

class CampoData;
class ListSetup;
class Interaction;
class TdmPrincipal;

// The month's end commands, as the sheet window's buttons and the main window's menu show them.
inline const QString LegendaCalcular = QStringLiteral("Calcular re&tenções");
inline const QString LegendaFecharFolha = QStringLiteral("Re&gistrar pagamento / Fechar folha");
inline const QKeySequence TeclasCalcular{Qt::Key_F9};
inline const QKeySequence TeclasFecharFolha{Qt::CTRL | Qt::Key_F9};

// "FOLHAS DE PAGAMENTO": the sheet list and the sheet editing page. The item pages are
// hosted here too but built elsewhere: "Modo Edição" and "Comprovante" emit itemsRequested,
// whose receiver shows its page with showItemPage and comes back with returnFromItemPage.
// Locking the main commands is the opener's business (the window is a locking one).
class TfrmFolhaPag : public QWidget
{
    Q_OBJECT

public:
    TfrmFolhaPag(TdmPrincipal &dm, Interaction &ui, QWidget *parent = nullptr);

    // The sheet on the editing page, if it has been stored.
    std::optional<int> currentSheet() const;
    // Shows an item page in place of the editing page; the window takes it over.
    void showItemPage(QWidget *page);
    // Back to the editing page: the item page is dropped, any pending change of the sheet
    // row discarded and the tab of payments reloaded.
    void returnFromItemPage();

    // The month's end for the sheet in front: the one on the editing page, else the list's
    // current row. Nothing happens on an item page or while the sheet has unsaved changes.
    void calcularFolhaAtual();
    void fecharFolhaAtual();

Q_SIGNALS:
    // "Modo Edição" (editing) or "Comprovante" (search only) for the stored sheet.
    void itemsRequested(int codFolha, bool editing);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Posicao { Primeira, Ultima };

    QWidget *buildListPage();
    QWidget *buildEditPage();
    QWidget *buildDescricaoTab();
    QWidget *buildItensTab();
    void buildContextMenu();

    // List page.
    void recarregarLista(std::optional<int> atual, Posicao senaoHouver);
    std::optional<int> folhaDaLista() const;
    // "Aberta", "Calculada" or "Fechada".
    QString situacao(const FolhaLinha &linha) const;
    void linhaAtualMudou();
    void adicionar();
    void editar();
    void excluir();
    void ordenar(OrdemFolhas ordem);
    void duplicar();
    void reabrir();
    // "IMPORTAR PARA FOLHA DE PAGAMENTO" for the sheet of the current row.
    void importarItens();
    // The "Imprimir" menu: one of the sheet lists for the sheet of the current row.
    void imprimir(void (*comando)(TdmPrincipal &, Interaction &, int));
    void alternarBusca();
    void buscar();

    // Editing page.
    void abrirEdicao(const Folha &folha, EditSession::Opening abertura);
    void preencherCampos();
    Folha folhaDosCampos() const;
    void marcarAlteracao();
    void salvar();
    void cancelar();
    void fecharEdicao();
    // Another workstation changed or deleted the sheet being saved: it is read again and shown
    // as stored now (the list when it is gone).
    void reabrirGravada();
    void escapar();
    void vincularProjeto();
    // `jaRespondida`: the person has just answered that they want to choose one.
    void abrirVinculo(std::optional<int> vinculo, bool jaRespondida = false);
    void carregarProjetos();
    void carregarItens();
    void carregarPagadores();
    void atualizarBotoes();
    // The stored, unchanged sheet of the editing page, or the list's current row.
    std::optional<int> folhaEmFrente() const;
    bool folhaEmFrenteAberta() const;

    TdmPrincipal &m_dm;
    Interaction &m_ui;
    TdmFolha m_folhas;

    QStackedWidget *m_pages = nullptr;
    QWidget *m_listPage = nullptr;
    QWidget *m_editPage = nullptr;
    QWidget *m_itemPage = nullptr;

    // List page.
    QList<FolhaLinha> m_linhas;
    QTableWidget *m_lista = nullptr;
    ListSetup *m_listaConfigurada = nullptr;
    QPushButton *m_adicionar = nullptr;
    QPushButton *m_editar = nullptr;
    QPushButton *m_excluir = nullptr;
    QPushButton *m_imprimir = nullptr;
    QPushButton *m_fecharLista = nullptr;
    QPushButton *m_calcularLista = nullptr;
    QPushButton *m_fecharFolhaLista = nullptr;
    QPushButton *m_rotuloBusca = nullptr;
    QLineEdit *m_busca = nullptr;
    BuscaFolha m_modoBusca = BuscaFolha::Nome;
    QAction *m_abrirFolha = nullptr;
    QAction *m_calcular = nullptr;
    QAction *m_fecharFolha = nullptr;

    // Editing page.
    Folha m_folha; // the row as it was read or last stored
    // Whether the row has changes that are not stored yet.
    EditSession m_sessao;
    bool m_veioDeAdicionar = false;
    QList<OpcaoFolha> m_projetosDaFolha;
    QTabWidget *m_abas = nullptr;
    QLineEdit *m_codigo = nullptr;
    QLineEdit *m_nome = nullptr;
    QLineEdit *m_processo = nullptr;
    QComboBox *m_pagador = nullptr;
    QLineEdit *m_dtCria = nullptr;
    CampoData *m_dtIni = nullptr;
    CampoData *m_dtFim = nullptr;
    QComboBox *m_mes = nullptr;
    QPlainTextEdit *m_descricao = nullptr;
    QTableWidget *m_projetos = nullptr;
    QPushButton *m_associarProjeto = nullptr;
    ListSetup *m_projetosConfigurados = nullptr;
    QTableWidget *m_itens = nullptr;
    ListSetup *m_itensConfigurados = nullptr;
    QLineEdit *m_filtroItens = nullptr;
    QPushButton *m_salvar = nullptr;
    QPushButton *m_cancelar = nullptr;
    QPushButton *m_comprovante = nullptr;
    QPushButton *m_modoEdicao = nullptr;
    QPushButton *m_fecharEdicao = nullptr;
    QPushButton *m_calcularEdicao = nullptr;
    QPushButton *m_fecharFolhaEdicao = nullptr;
};

} // namespace kelm
