#pragma once

#include "db/storedrows.h"
#include "registers/estados.h"
#include "registers/formapagamento.h"
#include "registers/tdmcadpessoalregras.h"
#include "util/money.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace kelm
{

class HrDirectory;
class Interaction;
class TdmPrincipal;

// One row of tbl_cadpessoal, as the personnel window edits it. Texts are kept as typed
// until a save normalises them; an empty text is stored as NULL.
struct Pessoa {
    QString cpf; // 11 digits
    QString nome;
    QString nomeReduz;
    QString tipoCadastro;
    QString matricula;
    int codRegimeServidor = 0;
    QString rg;
    QString orgaoRg;
    // As typed; the save refuses a value that is not an integer and stores empty as 0.
    QString numDependentes;
    // Empty (nullopt) is stored as 0.
    std::optional<Money> auxilioAlimentacao;
    QString email;
    QString endereco;
    QString numero;
    QString complemento;
    QString bairro;
    QString cidade;
    QString uf;
    QString cep; // 8 digits
    QString ddd;
    QString telefone;
    QString ramal; // not shown by the window; kept as read
    QString dddCelular;
    QString celular;
    QString banco;
    QString agencia;
    QString conta;
    QString dvConta;
    QString formaPagamento;     // follows from the bank, never chosen
    std::optional<int> docInss; // kind of INSS document; NULL until a save derives it
    QString numDocInss;
    // Set: the CPF is the person's only identifier and the INSS number is not checked.
    std::optional<bool> cpfIdentificadorUnico;
    QString cpfPagadorPensao;
    QString tipoPensao;
    // What the eSocial events need of a person (empty when not known): birth date as
    // AAAA-MM-DD, sex M/F, race/colour 1 to 6 and the country of nationality (Tabela de Países).
    QString dtNascto;
    QString sexo;
    QString racaCor;
    QString paisNac;

    bool operator==(const Pessoa &) const = default;
};

// One row of the personnel window's list: only what the list shows, so that an archive of
// tens of thousands of people lists quickly and in little memory. The whole record is read
// (TdmCadPessoal::pessoa) when one is opened.
struct PessoaNaLista {
    QString cpf;
    QString nome;
    QString tipoCadastro;
    QString matricula;
    bool operator==(const PessoaNaLista &) const = default;
};

// Captions of the personnel window's fields. A refused check names the field that takes
// the focus by its caption.
inline const QString CampoCpf = QStringLiteral("CPF");
inline const QString CampoNome = QStringLiteral("Nome");
inline const QString CampoTipoCadastro = QStringLiteral("Tipo de Cadastro");
inline const QString CampoMatricula = QStringLiteral("Matrícula");
inline const QString CampoRg = QStringLiteral("RG");
inline const QString CampoOrgaoRg = QStringLiteral("Órgão Emissor");
inline const QString CampoNumeroInss = QStringLiteral("NIT/PIS/PASEP");
inline const QString CampoDocumentoPrevidencia = QStringLiteral("Documento Previdência");
inline const QString CampoCpfIdentificadorUnico =
    QStringLiteral("Sinalizar se o CPF é o número único para identificação da pessoa");
inline const QString CampoDependentes = QStringLiteral("Dependentes");
inline const QString CampoAuxilioAlimentacao = QStringLiteral("Auxílio Alimentação");
inline const QString CampoEmail = QStringLiteral("E-mail");
inline const QString CampoEndereco = QStringLiteral("Endereço");
inline const QString CampoNumero = QStringLiteral("Número");
inline const QString CampoComplemento = QStringLiteral("Complemento");
inline const QString CampoBairro = QStringLiteral("Bairro");
inline const QString CampoCidade = QStringLiteral("Cidade");
inline const QString CampoUf = QStringLiteral("UF");
inline const QString CampoCep = QStringLiteral("CEP");
inline const QString CampoDdd = QStringLiteral("DDD");
inline const QString CampoTelefone = QStringLiteral("Telefone");
inline const QString CampoDddCelular = QStringLiteral("DDD Celular");
inline const QString CampoCelular = QStringLiteral("Celular");
inline const QString CampoBanco = QStringLiteral("Banco");
inline const QString CampoAgencia = QStringLiteral("Agência");
inline const QString CampoConta = QStringLiteral("Conta Corrente");
inline const QString CampoDac = QStringLiteral("DAC");
inline const QString CampoFormaPagamento = QStringLiteral("Forma de Pagamento");
inline const QString CampoCpfPagadorPensao = QStringLiteral("CPF do Pagador da Pensão");
inline const QString CampoTipoPensao = QStringLiteral("Tipo de Pensão");
// A CPF that is already registered sends the person to "Cancelar".
inline const QString BotaoCancelar = QStringLiteral("Cancelar");

// A number that another person already holds: the report of its holders follows the message.
struct DuplicidadeInss {
    QString numDocInss;
    QString cpf; // the person being edited, left out of the report
    bool operator==(const DuplicidadeInss &) const = default;
};

// Outcome of an entry or a save. Messages have already been shown; `foco` names the field
// that takes the focus (empty: the focus stays).
struct ResultadoCadastro {
    bool aceito = false;
    QString foco;
    std::optional<DuplicidadeInss> duplicidade;
};

// The personnel data module: reads and writes tbl_cadpessoal, the checks of every save, the
// entries that fill a new person, deletion and the list's search. Speaks through the given
// Interaction; looks servants up in the HR directory.
class TdmCadPessoal
{
public:
    TdmCadPessoal(TdmPrincipal &dm, HrDirectory &hr, Interaction &ui);

    // Everybody, in name order (accented letters next to their plain letter).
    QList<PessoaNaLista> listar() const;
    std::optional<Pessoa> pessoa(const QString &cpf) const;
    bool cpfCadastrado(const QString &cpf) const;

    // Register types by name, without the two "SERVIDOR BOLSISTA" types.
    QStringList tiposCadastro() const;
    QList<FormaPagamentoInfo> formasPagamento() const;
    QList<Estado> estados() const;
    // (code, name) of the INSS document kinds.
    QList<std::pair<int, QString>> tiposDocInss() const;

    // The CPF field of a new person holds 11 characters: check it, refuse a registered one,
    // fill the person from HR. Accepted: the focus goes to the name.
    ResultadoCadastro entradaCpf(Pessoa &pessoa);
    // The NIT/PIS/PASEP field holds 11 characters.
    ResultadoCadastro entradaNumeroInss(const Pessoa &pessoa, bool inserindo);

    // Normalises the bank data, checks the account digit, then runs the record checks in
    // their order and writes. On success `pessoa` is what was stored and "REGISTRO SALVO
    // COM SUCESSO !" has been shown; on a refusal nothing is written.
    ResultadoCadastro salvar(Pessoa &pessoa, bool novo);

    // A person another workstation changed or deleted since listar() or pessoa() read it
    // raises EditConflict from salvar() and excluir(), and nothing is written. A deletion
    // from the list compares what the list showed; one of an opened record, the whole record.

    // Asks, records the audit event, deletes. False when the person stays (answer No, or
    // the person has payments).
    bool excluir(const QString &cpf, const QString &nome);

    // The CPF of the row the search box finds, in list order; otherwise shows the mode's
    // "não encontrado" message.
    std::optional<QString> localizar(ModoBusca modo, const QString &texto);

private:
    ResultadoCadastro normalizarBanco(Pessoa &pessoa);
    ResultadoCadastro validarRegistro(Pessoa &pessoa, bool novo);
    ResultadoCadastro validarNumeroInss(Pessoa &pessoa);
    ResultadoCadastro recusa(const QString &mensagem, const QString &foco);
    std::optional<QString> outroComNumeroInss(const QString &numDocInss, const QString &cpf) const;
    void gravar(const Pessoa &pessoa, bool novo);
    // The row as stored now, without remembering it for the conflict check.
    std::optional<Pessoa> lerGravada(const QString &cpf) const;
    void verificarListada(const QString &cpf) const;

    TdmPrincipal &m_dm;
    HrDirectory &m_hr;
    Interaction &m_ui;
    mutable StoredRows m_lidas;              // whole records as pessoa() read them
    mutable QList<PessoaNaLista> m_listadas; // as the last listar() read them
};

} // namespace kelm
