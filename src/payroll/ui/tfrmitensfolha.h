#pragma once

#include "payroll/tdmitemfolha.h"
#include "payroll/ui/tfrmitensfolha_comum.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

namespace kelm
{

class HrDirectory;
class ListSetup;
class Interaction;
class TdmPrincipal;

// The item editing page of a sheet ("Modo Edição"): the whole personnel register on the
// left, the sheet's participants on the right. Adding, editing and removing items go through
// the item data module and the item dialog. The sheet window hosts the page: creating it is
// entering it (the audit event is written then); "Fechar" or Esc emit closeRequested, and
// the host goes back to its editing page. While the page is up the host keeps the main
// toolbar's "Pessoal" enabled.
class TfrmItensFolha : public QWidget
{
    Q_OBJECT

public:
    TfrmItensFolha(TdmPrincipal &dm, HrDirectory &hr, Interaction &ui, int codFolha,
                   QWidget *parent = nullptr);

    int codFolha() const { return m_codFolha; }

public Q_SLOTS:
    // Reloads both lists and the count, keeping the current rows (people registered
    // meanwhile in the personnel window appear).
    void recarregar();

Q_SIGNALS:
    void closeRequested();
    // An item was added, changed or removed.
    void itensAlterados(int codFolha);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *criarPessoas();
    QWidget *criarParticipantes();
    void carregarPessoas();
    void carregarParticipantes();
    void pessoaClicada();
    void adicionar();
    void editar();
    void remover();
    void buscar(CaixaBuscaItens::Modo modo, const QString &texto);
    TdmItemFolha::DialogoItem dialogo();

    TdmPrincipal &m_dm;
    Interaction &m_ui;
    TdmItemFolha m_itens;
    int m_codFolha;

    QTableWidget *m_pessoas = nullptr;
    ListSetup *m_pessoasConfiguradas = nullptr;
    QTableWidget *m_participantes = nullptr;
    ListSetup *m_participantesConfigurados = nullptr;
    QLabel *m_total = nullptr;
    CaixaBuscaItens *m_busca = nullptr;
};

} // namespace kelm
