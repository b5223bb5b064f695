#pragma once

#include "payroll/tdmitemfolha.h"

#include <QDialog>
#include <QPointer>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace kelm
{

class Interaction;
class TdmPrincipal;
class TfrmAjudaTipoCadastro;

// The item dialog: "Adicionar Item à Folha de Pagamento" for a new item, "Editar item da
// folha" for an existing one. The register type, a value typed in ("Por Valor") or a
// quantity of a priced function ("Por Função"), and the food allowance. Its checks are the
// item rules of the core; it stores nothing itself.
class TfrmAddFuncao : public QDialog
{
    Q_OBJECT

public:
    // `item` is the item being edited; nullopt adds one for `pessoa`.
    TfrmAddFuncao(TdmPrincipal &dm, Interaction &ui, const QList<FuncaoItem> &funcoes,
                  const PessoaItem &pessoa, const std::optional<ItemFolha> &item, QWidget *parent = nullptr);

    // What "Salvar" accepted; nullopt before (or after "Cancelar").
    const std::optional<DadosItem> &resultado() const { return m_resultado; }

    // The dialog as the item data module opens it: modal, nullopt when cancelled.
    static std::optional<DadosItem> executar(TdmPrincipal &dm, Interaction &ui,
                                             const QList<FuncaoItem> &funcoes, const PessoaItem &pessoa,
                                             const std::optional<ItemFolha> &item, QWidget *parent);

private:
    QWidget *criarCampos();
    void escolherMetodo(MetodoPagamento metodo);
    void funcaoEscolhida();
    void recalcularTotal();
    void mostrarValores();
    void redefinirAuxilio();
    void abrirAjuda();
    void abrirRecebimentoExterno();
    void salvar();
    EntradaItem entrada() const;

    TdmPrincipal &m_dm;
    Interaction &m_ui;
    QList<FuncaoItem> m_funcoes;
    PessoaItem m_pessoa;
    bool m_adicionando = true;
    bool m_carregando = true;

    Money m_valorUnidade;
    std::optional<Money> m_total;
    std::optional<DadosItem> m_resultado;

    QComboBox *m_tipo = nullptr;
    QRadioButton *m_porValor = nullptr;
    QRadioButton *m_porFuncao = nullptr;
    QWidget *m_camposValor = nullptr;
    QWidget *m_camposFuncao = nullptr;
    QLineEdit *m_valor = nullptr;
    QComboBox *m_funcao = nullptr;
    QLineEdit *m_qtd = nullptr;
    QLineEdit *m_valUnid = nullptr;
    QLineEdit *m_totalCampo = nullptr;
    QLineEdit *m_auxilio = nullptr;
    QPushButton *m_recebimentoExterno = nullptr;
    QPointer<TfrmAjudaTipoCadastro> m_ajuda;
};

} // namespace kelm
