#pragma once

#include "common/fielderror.h"
#include "registers/tdmfuncao.h" // FuncaoNenhuma
#include "util/money.h"

#include <QString>
#include <QStringList>
#include <optional>

// The rules of one sheet item that need no database: the item dialog's checks and result,
// the payment form an item takes from the person's bank, and the texts the item pages show.
namespace kelm
{

// Captions of the item dialog's fields; a refused check names its field by caption.
namespace CampoItem
{
inline const QString Nome = QStringLiteral("Nome:");
inline const QString TipoCadastro = QStringLiteral("Tipo de Cadastro");
inline const QString ValorPagamento = QStringLiteral("Valor pagamento");
inline const QString Funcao = QStringLiteral("Função");
inline const QString QtdFuncao = QStringLiteral("Qtd. Função");
inline const QString ValUnidFuncao = QStringLiteral("Val. Unid. Função");
inline const QString Total = QStringLiteral("Total");
inline const QString AuxilioAlimentacao = QStringLiteral("Auxílio Alimentação");
} // namespace CampoItem

// The person as the item pages need him: who he is, the type and INSS number the dialog
// checks, the bank data an item copies and the register's food allowance.
struct PessoaItem {
    QString cpf;
    QString nome;
    QString nomeReduz;
    QString tipoCadastro;
    QString numDocInss;
    QString formaPgto;
    QString banco;
    QString agencia;
    QString conta;
    QString dacConta;
    Money auxilioAlimentacao; // an empty register value counts as 0
    bool operator==(const PessoaItem &) const = default;
};

// One row of tbl_itemfolha as the item dialog and the edit read it.
struct ItemFolha {
    int codFolha = 0;
    QString cpf;
    QString tipoCadastro;
    QString funcao;
    Money qtdFuncao;
    Money valUnidade;
    Money bruto;
    Money auxilioAlimentacao;
    QString formaPgto;
    QString banco;
    QString agencia;
    QString conta;
    QString dacConta;
    bool operator==(const ItemFolha &) const = default;
};

// What the confirmed item dialog gives back.
struct DadosItem {
    QString tipoCadastro;
    QString funcao;
    Money quantidade;
    Money valorUnidade;
    Money bruto;
    Money auxilioAlimentacao;
    bool operator==(const DadosItem &) const = default;
};

enum class MetodoPagamento { PorValor, PorFuncao };

// The dialog's fields at "Salvar". `total` is what the read-only "Total" shows: nullopt
// when quantity × unit value does not fit a money amount.
struct EntradaItem {
    QString tipoCadastro; // empty: nothing selected
    MetodoPagamento metodo = MetodoPagamento::PorValor;
    Money valor;
    QString funcao;
    Money quantidade;
    Money valorUnidade;
    std::optional<Money> total;
    Money auxilioAlimentacao;
};

// The 23 entries of the dialog's type list, in display order.
const QStringList &tiposCadastroItem();

// Quantity × unit value, rounded once to four decimals with ties to even.
std::optional<Money> totalFuncao(const Money &quantidade, const Money &valorUnidade);

// The checks of "Salvar", in order; the first refusal with its field. `adicionando` is
// false when an existing item is edited.
std::optional<FieldError> verificarItem(const EntradaItem &entrada, const PessoaItem &pessoa,
                                        bool adicionando);
// The result of an accepted dialog.
DadosItem dadosDoItem(const EntradaItem &entrada);

// An amount typed in the dialog: digits, an optional comma and decimals, dots grouping
// thousands. Empty text is 0; more than four decimals are rounded to four with ties to
// even. nullopt for anything else.
std::optional<Money> lerValorDigitado(const QString &text);
// An amount put into an edit field: two decimals, or up to four when they matter, so
// reading it back gives the same amount.
QString textoValorEdicao(const Money &valor);

// Payment form of a new item by the person's bank: "000" gives payment order "10",
// "237" gives "01", any other (empty included) "03".
QString formaPagamentoItem(const QString &banco);

// The bank data an item paid by payment order carries.
namespace DadosOrdemPagamento
{
inline const QString Banco = QStringLiteral("000");
inline const QString Agencia = QStringLiteral("00000");
inline const QString Conta = QStringLiteral("000000000000");
inline const QString Dac = QStringLiteral("00");
} // namespace DadosOrdemPagamento

// "TOTAL:  3  registro(s)."
QString textoTotalRegistros(int quantidade);
// The audit event of entering the item editing page.
QString eventoModoEdicao(int codFolha);
// The question of "Redefinir o Auxílio Alimentação".
QString perguntaRedefinirAuxilio(const Money &valorCadastro);

} // namespace kelm
