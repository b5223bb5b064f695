#pragma once

#include "payroll/tdmitemfolha.h"
#include "payroll/ui/tfrmitensfolha_comum.h"

#include <QWidget>

class QTableWidget;

namespace kelm
{

class ListSetup;

class HrDirectory;
class Interaction;
class TdmPrincipal;

// "Localizar Itens da Folha de Pagamento" ("Comprovante", for open and closed sheets): the
// sheet's items read-only, a search by name or CPF, and the two statement prints. The sheet
// window hosts it like the item editing page.
class TfrmLocalizaItens : public QWidget
{
    Q_OBJECT

public:
    TfrmLocalizaItens(TdmPrincipal &dm, HrDirectory &hr, Interaction &ui, int codFolha,
                      QWidget *parent = nullptr);

    int codFolha() const { return m_codFolha; }
    // The CPF of the grid's current item, or empty.
    QString cpfSelecionado() const;

Q_SIGNALS:
    // "Imprimir Comprovante Individual" on the current item, once its preview is closed.
    void imprimirComprovanteIndividual(int codFolha, const QString &cpf);
    // "Imprimir Todos Comprovantes", once the preview is closed.
    void imprimirTodosComprovantes(int codFolha);
    // "Fechar" or Esc.
    void closeRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void carregar();
    void buscar(CaixaBuscaItens::Modo modo, const QString &texto);

    TdmPrincipal &m_dm;
    Interaction &m_ui;
    TdmItemFolha m_itens;
    int m_codFolha;

    QTableWidget *m_grade = nullptr;
    ListSetup *m_gradeConfigurada = nullptr;
    CaixaBuscaItens *m_busca = nullptr;
};

} // namespace kelm
