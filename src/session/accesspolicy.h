#pragma once

#include <QString>

namespace kelm
{

class Interaction;

inline const QString NivelAdministrador = QStringLiteral("ADMINISTRADOR");
inline const QString NivelUsuario = QStringLiteral("USUÁRIO");

// Operations reserved to administrators. Nothing is hidden or disabled by level: each
// operation asks here at the moment it runs.
enum class GuardedOperation {
    GerenciarUsuarios,
    HistoricoOperacoes,
    Setor,
    ExcluirFolha,
    AbrirFolha,
    AlterarFolhaFechada,
    FecharFolha,
    TabelasImposto,
    CopiarBanco,
    RestaurarBackup,
};

// The level is compared exactly, case included.
bool isAllowed(const QString &accessLevel, GuardedOperation operation);
QString refusalMessage(GuardedOperation operation);

// Shows the refusal as an error and returns false when the level may not run it.
bool checkAccess(const QString &accessLevel, GuardedOperation operation, Interaction &ui);

} // namespace kelm
