#pragma once

#include "db/storedrows.h"
#include "payroll/tdmitemfolharegras.h"
#include "util/money.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

namespace kelm
{

class HrDirectory;
class Interaction;
class TdmPrincipal;

// The read-only heading of the item pages.
struct CabecalhoFolha {
    int codigo = 0;
    QString nome;
    QDateTime dtCria;
    QDateTime dtPrevPag;
    bool fechada = false;
};

// A row of "Lista de todas as Pessoas cadastradas no KELM:".
struct PessoaLinha {
    QString cpf;
    QString nome;
    bool operator==(const PessoaLinha &) const = default;
};

// A row of "Participantes da Folha de Pagamento:".
struct ParticipanteLinha {
    QString cpf;
    QString nome;
    QString formaPgto; // the payment form's short description
    QString banco;
    QString agencia;
    QString conta;
    QString dv;
    bool operator==(const ParticipanteLinha &) const = default;
};

// A row of the item search page's grid.
struct ItemResumoLinha {
    QString cpf;
    QString nome; // the person's short name
    QString tipoCadastro;
    Money bruto;
    QString funcao;
    Money qtdFuncao;
    Money inss;
    Money ir;
    Money liquido;
    QString formaPgto; // the payment form's short description
    bool operator==(const ItemResumoLinha &) const = default;
};

// A function as the item dialog offers it.
struct FuncaoItem {
    QString nome;
    Money valorUnidade;
    bool operator==(const FuncaoItem &) const = default;
};

// The sheet items data module: the item pages' lists and searches, adding a person to a
// sheet (with the HR active-servant rule), editing and removing items. Speaks through the
// Interaction it was given; operations show their own refusals and database errors.
// Withholding and net columns are never computed here: they keep what was stored.
class TdmItemFolha
{
public:
    TdmItemFolha(TdmPrincipal &dm, HrDirectory &hr, Interaction &ui);

    // The item dialog, opened for the person and, when editing, the item. nullopt when
    // cancelled.
    using DialogoItem = std::function<std::optional<DadosItem>(const PessoaItem &pessoa,
                                                               const std::optional<ItemFolha> &item)>;

    // Entering the item editing page: the audit event. False (after the error) when it
    // could not be written.
    bool registrarModoEdicao(int codFolha);

    // Reads raise DbError.
    std::optional<CabecalhoFolha> cabecalho(int codFolha) const;
    // The whole personnel register in name order.
    QList<PessoaLinha> pessoas() const;
    // The sheet's items with their persons, in name order.
    QList<ParticipanteLinha> participantes(int codFolha) const;
    QList<ItemResumoLinha> itensResumo(int codFolha) const;
    int totalItens(int codFolha) const;
    bool temItem(int codFolha, const QString &cpf) const;
    std::optional<PessoaItem> pessoa(const QString &cpf) const;
    std::optional<ItemFolha> item(int codFolha, const QString &cpf) const;
    // Every function, by cod_funcao then name.
    QList<FuncaoItem> funcoes() const;

    // Search box of the people list: the CPF of the first person whose name begins with
    // the text, or of the person with the typed CPF (mask characters ignored); otherwise
    // the "não encontrado" information.
    std::optional<QString> localizarPessoaPorNome(const QString &inicio);
    std::optional<QString> localizarPessoaPorCpf(const QString &digitado);
    // Search box of the item search page, among the sheet's people; errors when not found.
    std::optional<QString> localizarNaFolhaPorNome(int codFolha, const QString &inicio);
    std::optional<QString> localizarNaFolhaPorCpf(int codFolha, const QString &digitado);

    // Adds the person to the sheet: the HR active-servant rule, the duplicate refusal, the
    // dialog, then the new item. True when an item was stored.
    bool adicionar(int codFolha, const QString &cpf, const DialogoItem &dialogo);
    // Opens the dialog on the item and stores what it confirms. True when stored. An item
    // another workstation changed or removed while the dialog was open is not written: the
    // conflict is shown and the next opening reads the item again.
    bool editar(int codFolha, const QString &cpf, const DialogoItem &dialogo);
    // "EXCLUIR ITEM DA FOLHA": the empty-sheet message or the question, then the delete.
    // `cpf` is the current participant. True when removed.
    bool remover(int codFolha, const QString &cpf);

private:
    // The active-servant rule; false when it refused the person (message shown).
    bool aceitoPeloRh(const PessoaItem &pessoa);
    void inserir(int codFolha, const PessoaItem &pessoa, const DadosItem &dados);
    void atualizar(const ItemFolha &item, const PessoaItem &pessoa, const DadosItem &dados);

    QSqlDatabase db() const;

    TdmPrincipal &m_dm;
    HrDirectory &m_hr;
    Interaction &m_ui;
    mutable StoredRows m_lidos; // items as item() read them
};

} // namespace kelm
