#pragma once

#include "common/editsession.h"
#include "registers/tdmcadpessoal.h"

#include <QHash>
#include <QWidget>
#include <memory>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace kelm
{

class HrDirectory;
class Interaction;
class ListaPessoasModel;
class ListSetup;
class TdmPrincipal;

inline const QString TituloCadPessoal = QStringLiteral("CADASTRO DE PESSOAL");
// Accessible names of the list page's widgets that have no caption of their own.
inline const QString NomeListaPessoas = QStringLiteral("Lista de Pessoas");
inline const QString NomeCaixaBusca = QStringLiteral("Localizar");
inline const QString NomeBotaoImprimir = QStringLiteral("Imprimir");

// "CADASTRO DE PESSOAL": the list of people and the editing page of one person. Rules,
// messages and writes are the data module's (TdmCadPessoal); this window follows the
// register-window pattern and turns a refused check into focus on its field. It closes only
// through its list page's "Fechar"; the main window locks its commands around it.
class TfrmCadPessoal : public QWidget
{
    Q_OBJECT

public:
    TfrmCadPessoal(TdmPrincipal &dm, HrDirectory &hr, Interaction &ui, QWidget *parent = nullptr);
    ~TfrmCadPessoal() override;

    // Re-reads the list and positions it on the remembered CPF (after an import, say).
    void recarregarLista();
    // The CPF last opened for editing or last saved.
    const QString &cpfLembrado() const { return m_cpfLembrado; }

Q_SIGNALS:
    // "Listar Pessoas": the listing of everybody.
    void listarPessoasRequested();
    // Print button: the one-page record of the list's current person.
    void imprimirPessoaRequested(const QString &cpf);
    // An INSS number another person holds: preview its holders other than `cpf`.
    void duplicadosInssRequested(const QString &numDocInss, const QString &cpf);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum Pagina { PaginaLista = 0, PaginaEdicao = 1 };

    QWidget *criarPaginaLista();
    QWidget *criarPaginaEdicao();
    QGroupBox *criarIdentificacao();
    QGroupBox *criarEndereco();
    QGroupBox *criarPensao();
    QGroupBox *criarTelefones();
    QGroupBox *criarBancarias();
    QLineEdit *criarCampo(int tamanho, bool maiusculas = true);
    void carregarTabelasAuxiliares();

    // List page.
    void recarregar(const QString &cpf, int linhaAlternativa = 0);
    const PessoaNaLista *pessoaAtual() const;
    void adicionar();
    void editar();
    // Opens the stored person on the editing page, in Browse.
    void abrirGravada(const Pessoa &lida);
    // Another workstation changed or deleted the person being saved: the list and the
    // person are read again and shown as stored now (the list when the person is gone).
    void reabrirGravada();
    void excluir();
    void imprimir();
    void importar();
    void trocarModoBusca();
    void localizar();

    // Editing page.
    void abrirEmBranco(bool ajustarGrupos);
    void mostrarPessoa(const Pessoa &pessoa);
    Pessoa lerCampos() const;
    void mostrarGrupoPensao(bool visivel);
    void marcarAlteracao();
    void tipoEscolhido();
    void cpfDigitado();
    void numeroInssDigitado();
    void bancoDeixado();
    void identificadorUnicoAlterado();
    void salvar();
    void cancelar();
    void novo();
    void voltarParaLista();
    void focar(const QString &campo);
    void atualizarBotoes();
    void mostrarFormaPagamento();
    void mostrarDocumentoPrevidencia();

    TdmPrincipal &m_dm;
    HrDirectory &m_hr;
    Interaction &m_ui;
    std::unique_ptr<TdmCadPessoal> m_dados;
    ListaPessoasModel *m_modelo = nullptr;

    Pessoa m_pessoa; // the person on the editing page, as read or as started
    // Whether the person on the editing page has changes that are not written yet; a blank
    // new person counts as new from the first thing typed into it.
    EditSession m_sessao;
    QString m_cpfLembrado;
    ModoBusca m_modoBusca = ModoBusca::Nome;
    QHash<QString, QString> m_descricoesFormas;
    QHash<int, QString> m_nomesDocInss;

    QStackedWidget *m_paginas = nullptr;
    QTableView *m_lista = nullptr;
    ListSetup *m_listaConfigurada = nullptr;
    QPushButton *m_rotuloBusca = nullptr;
    QLineEdit *m_busca = nullptr;

    QLineEdit *m_cpf = nullptr;
    QLineEdit *m_nome = nullptr;
    QComboBox *m_tipo = nullptr;
    QLineEdit *m_matricula = nullptr;
    QLineEdit *m_rg = nullptr;
    QLineEdit *m_orgaoRg = nullptr;
    QLineEdit *m_numeroInss = nullptr;
    QLineEdit *m_documentoPrevidencia = nullptr;
    QCheckBox *m_identificadorUnico = nullptr;
    QLineEdit *m_dependentes = nullptr;
    QLineEdit *m_auxilio = nullptr;
    QLineEdit *m_email = nullptr;
    QGroupBox *m_grupoEndereco = nullptr;
    QLineEdit *m_endereco = nullptr;
    QLineEdit *m_numero = nullptr;
    QLineEdit *m_complemento = nullptr;
    QLineEdit *m_bairro = nullptr;
    QLineEdit *m_cidade = nullptr;
    QComboBox *m_uf = nullptr;
    QLineEdit *m_cep = nullptr;
    QGroupBox *m_grupoPensao = nullptr;
    QLineEdit *m_cpfPagador = nullptr;
    QComboBox *m_tipoPensao = nullptr;
    QLineEdit *m_ddd = nullptr;
    QLineEdit *m_telefone = nullptr;
    QLineEdit *m_dddCelular = nullptr;
    QLineEdit *m_celular = nullptr;
    QLineEdit *m_banco = nullptr;
    QLineEdit *m_agencia = nullptr;
    QLineEdit *m_conta = nullptr;
    QLineEdit *m_dac = nullptr;
    QLineEdit *m_formaPagamento = nullptr;

    QPushButton *m_salvar = nullptr;
    QPushButton *m_cancelar = nullptr;
    QPushButton *m_novo = nullptr;
    QPushButton *m_fecharEdicao = nullptr;
};

} // namespace kelm
