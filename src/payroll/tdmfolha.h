#pragma once

#include "common/fielderror.h"
#include "db/storedrows.h"
#include "util/money.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace kelm
{

class Interaction;
class TdmPrincipal;

// Captions of the sheet fields; a refused check names the field by its caption.
inline const QString CampoNomeFolha = QStringLiteral("Nome da Folha");
inline const QString CampoProcesso = QStringLiteral("Processo");
inline const QString CampoFontePagadora = QStringLiteral("Fonte Pagadora da Folha");
inline const QString CampoMesReferencia = QStringLiteral("Mês Referência");
inline const QString CampoDtInicial = QStringLiteral("Dt. inicial");
inline const QString CampoDtFinal = QStringLiteral("Dt. final");

// The month a duplicate starts with: it must be chosen before the copy is stored again.
inline const QString MesNaoEscolhido = QStringLiteral("????????");
// The reference month as lists and fields show it: "a escolher" for a duplicate's month.
QString mesReferenciaMostrado(const QString &periodo);
inline constexpr int TamanhoProcesso = 14;

// "Janeiro" to "Dezembro".
const QStringList &mesesReferencia();

// The process number as stored: trimmed and left-padded with "0" to 14 characters.
QString normalizaProcesso(const QString &typed);

enum class OrdemFolhas { Codigo, Nome, DataPagamento };
// What the search box of the list compares: the label reads "Nome:", "Proc:" or "Cód:".
enum class BuscaFolha { Nome, Processo, Codigo };

// One row of tbl_folha.
struct Folha {
    std::optional<int> codigo; // none until first stored
    QString nome;
    QDateTime dtCria;
    QDateTime dtPrevPag;
    QDateTime dtLiquid;
    QString descricao;
    std::optional<int> codPagador;
    bool fechada = false;
    QVariant codProjeto; // the old single-project column, written back as read
    QString processo;
    QDate dtIni;
    QDate dtFim;
    QString periodo;
    QDateTime dtPagDef;
    QDateTime dtLiquidDef;
};

struct FolhaLinha {
    int codigo = 0;
    QString nome;
    QString processo;
    QString periodo;
    bool fechada = false;
    // A closed sheet's definitive dates, else the planned ones.
    QDate pagamento;
    QDate liquidacao;
    // Sums of the sheet's items.
    int itens = 0;
    Money bruto;
    Money inss;
    Money ir;
    Money liquido;
};

// A payer (by its ident_pagador) or a project (by its name) for the choice lists.
struct OpcaoFolha {
    int codigo = 0;
    QString nome;
    bool operator==(const OpcaoFolha &) const = default;
};

// One payment of the sheet as the tab "Pagamentos a serem efetuados" shows it.
struct ItemFolhaLinha {
    QString cpf;
    QString nome; // the person's short name
    QString tipoCadastro;
    Money bruto;
    QString funcao;
    Money qtdFuncao;
    Money inss;
    Money ir;
    Money liquido;
    QString formaPgto; // short description of the payment form
    QString banco;
    QString agencia;
    QString conta;
    QString dv;
};

// The sheet data module: list, search, store with its checks, project links, deletion,
// duplication and reopening. Speaks to the person through the Interaction it was given;
// operations that change data show their own refusals and database errors.
class TdmFolha
{
public:
    TdmFolha(TdmPrincipal &dm, Interaction &ui);

    // The list order lasts for the rest of the run, across windows.
    static OrdemFolhas ordemLista() { return s_ordem; }
    static void setOrdemLista(OrdemFolhas ordem) { s_ordem = ordem; }

    // Every sheet in the current list order. Database errors are raised (DbError).
    QList<FolhaLinha> listar() const;
    // The first sheet of the list that matches, or the error "Folha não encontrada.".
    std::optional<int> localizar(BuscaFolha busca, const QString &texto);
    std::optional<Folha> ler(int codigo) const;
    // A sheet being created: payer 1, created now.
    Folha nova() const;

    // A sheet another workstation changed or deleted since listar() or ler() read it raises
    // EditConflict from salvar() and excluir(), and nothing is written.
    // "&Salvar": payment and liquidation dates set to now, the checks in order, the row,
    // then the items' liquidation date. Nothing on success; otherwise the refusal, already
    // shown, with the field for the cursor (empty for a database error). The record gets
    // its number, padded process and dates only when stored.
    std::optional<FieldError> salvar(Folha &folha);
    // After "&Salvar": a sheet without a project link asks whether to choose one now.
    bool perguntarProjeto(int codigo);

    // Administrators only; asks first. True when the sheet is gone.
    bool excluir(int codigo);
    // Copies the sheet and its items in one transaction, after `confirmar` (given the source
    // number) said yes: the question is asked before anything is written, so that other
    // workstations are not kept waiting for the answer. The new number, or nothing after a
    // cancellation or failure (nothing left behind).
    std::optional<int> duplicar(int origem, const std::function<bool(int origem)> &confirmar);
    // Administrators only, for a closed sheet; asks first. True when reopened.
    bool reabrir(int codigo);

    QList<OpcaoFolha> pagadores() const;
    QList<OpcaoFolha> projetos() const;
    QList<OpcaoFolha> projetosDaFolha(int codFolha) const;
    bool temProjeto(int codFolha) const;
    // Replaces the link to `anterior`, or adds the first one. Raises DbError.
    void vincularProjeto(int codFolha, std::optional<int> anterior, int codProjeto);
    void desvincularProjeto(int codFolha, int codProjeto);

    QList<ItemFolhaLinha> itens(int codFolha) const;

private:
    // The store checks in order; shows the refusal. Pads the process number.
    std::optional<FieldError> verificar(Folha &folha);
    // Writes the row (insert or update) and the items' liquidation date; no transaction.
    void escrever(Folha &folha);
    // The number of items copied.
    int copiarItens(int origem, int nova, const QDate &hoje);
    // The row as stored now, without remembering it for the conflict check.
    std::optional<Folha> lerGravada(int codigo) const;
    QString nomeProjeto(int codProjeto) const;

    QSqlDatabase db() const;

    TdmPrincipal &m_dm;
    Interaction &m_ui;
    mutable StoredRows m_lidas; // as listar() and ler() read them

    static inline OrdemFolhas s_ordem = OrdemFolhas::Codigo;
};

} // namespace kelm
