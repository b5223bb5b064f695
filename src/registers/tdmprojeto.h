#pragma once

#include "common/fielderror.h"
#include "db/storedrows.h"
#include "session/sessionaudit.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelm
{

class Interaction;

// The catch-all project of the sheet reports; compared exactly.
inline const QString ProjetoOutros = QStringLiteral("OUTROS PROJETOS");

namespace CampoProjeto
{
inline const QString Codigo = QStringLiteral("Código");
inline const QString Nome = QStringLiteral("Nome do Projeto");
inline const QString Descricao = QStringLiteral("Descrição do Projeto");
} // namespace CampoProjeto

struct Projeto {
    std::optional<qint64> codigo; // none until written
    QString nome;
    QString descricao;
    bool operator==(const Projeto &) const = default;
};

// The funding lines payroll sheets are charged to.
class TdmProjeto
{
public:
    // `audit` records every insert, change and deletion (none by default).
    explicit TdmProjeto(QSqlDatabase db, SessionAudit audit = {});

    // Every project in table order.
    QList<Projeto> listar() const;

    // "OUTROS PROJETOS" (stored name, exactly) may be neither changed nor deleted here;
    // these tell the person so and return false.
    static bool podeModificar(const Projeto &projeto, Interaction &ui);
    static bool podeExcluir(const Projeto &projeto, Interaction &ui);

    // Checks and writes; a new project gets its automatic code. Refused for an empty name,
    // a text longer than its column and the stored row "OUTROS PROJETOS".
    std::optional<FieldError> salvar(Projeto &projeto);

    // Refused with DbError for "OUTROS PROJETOS" and while a sheet is linked to the project.
    void excluir(const Projeto &projeto);

private:
    QString nomeGravado(qint64 codigo) const;
    // What an edit changes in the stored row, as the change event names it.
    QStringList camposAlterados(const Projeto &projeto) const;

    QSqlDatabase m_db;
    SessionAudit m_audit;
    mutable StoredRows m_lidos; // as listar() read them
};

} // namespace kelm
