#pragma once

#include "common/fielderror.h"
#include "db/storedrows.h"
#include "session/sessionaudit.h"
#include "util/money.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelm
{

class Interaction;

// The placeholder function of items paid by a typed value; compared exactly.
inline const QString FuncaoNenhuma = QStringLiteral("NENHUMA");

namespace CampoFuncao
{
inline const QString Nome = QStringLiteral("Nome da Função");
inline const QString Unidade = QStringLiteral("Nome da Unidade");
inline const QString Valor = QStringLiteral("Valor da Unidade");
inline const QString Descricao = QStringLiteral("Descrição da Função");
} // namespace CampoFuncao

// One row of tbl_funcao. The table has no key column of its own, so a stored row is
// found again by its SQLite rowid.
struct Funcao {
    std::optional<qint64> linha; // rowid; none until written
    QString nome;
    QString unidade;
    Money valor;
    QString descricao;
    bool operator==(const Funcao &) const = default;
};

// The priced functions that sheet items refer to by name.
class TdmFuncao
{
public:
    // `audit` records every insert, change and deletion (none by default).
    explicit TdmFuncao(QSqlDatabase db, SessionAudit audit = {});

    // Every function in table order.
    QList<Funcao> listar() const;

    // "NENHUMA" (stored name, exactly) may be neither changed nor deleted here; these tell
    // the person so and return false.
    static bool podeModificar(const Funcao &funcao, Interaction &ui);
    static bool podeExcluir(const Funcao &funcao, Interaction &ui);

    // The unit value as typed ("1.234,56", "R$ 10", empty for zero).
    static std::optional<FieldError> lerValor(const QString &texto, Money &valor);
    // "R$ 1.234,56", as lists show the unit value.
    static QString valorFormatado(const Money &valor);

    // Writes the function; a new one gets ordering key 1. Refused for a name another
    // function already has (items find their function by name, without regard to case),
    // for a text longer than its column, and for the stored row "NENHUMA".
    std::optional<FieldError> salvar(Funcao &funcao);

    // Refused with DbError for "NENHUMA" and while sheet items refer to the function.
    void excluir(const Funcao &funcao);

private:
    QString nomeGravado(qint64 linha) const;
    // What an edit changes in the stored row, as the change event names it.
    QStringList camposAlterados(const Funcao &funcao) const;

    QSqlDatabase m_db;
    SessionAudit m_audit;
    mutable StoredRows m_lidos; // as listar() read them
};

} // namespace kelm
