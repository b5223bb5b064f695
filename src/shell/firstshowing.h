#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace kelm
{

class Interaction;
class TdmPrincipal;

struct AcceptedLogin {
    QString user;
    QString accessLevel;
    bool emptyPassword = false;
};

enum class FirstShowingResult {
    Running,        // the main window is enabled and in use
    EndApplication, // no log-in, or the mandatory password change was cancelled
};

// What the first showing of the main window asks of the person; the desktop answers with
// its dialogs, tests with scripted answers.
struct FirstShowingPrompts {
    // The log-in window; nullopt when it closed without an accepted log-in.
    std::function<std::optional<AcceptedLogin>()> login;
    // The mandatory password change; the new password, or nullopt on "Cancelar".
    std::function<std::optional<QString>()> newPassword;
};

inline const QString EventoSistemaInicializado = QStringLiteral("Sistema Inicializado;");
inline const QString EventoSistemaFinalizado = QStringLiteral("Sistema Finalizado;");

// The start of a working session, in its fixed order: log-in, "Sistema Inicializado;",
// the mandatory password change after an empty password, the database upgrade, the DB-RH
// switch. The log-in comes before the upgrade, so nothing is changed in the file until a
// user is known. An upgrade failure is shown and the session goes on without the switch.
FirstShowingResult runFirstShowing(TdmPrincipal &dm, Interaction &ui, const FirstShowingPrompts &prompts);

// Records the end of use: the current user, or "Não identificado" when nobody logged in.
void recordEndOfSession(TdmPrincipal &dm);

} // namespace kelm
