#include "shell/firstshowing.h"

#include "common/interaction.h"
#include "db/dberror.h"
#include "db/upgrade.h"
#include "session/login.h"
#include "session/tdmprincipal.h"

namespace kelm
{

FirstShowingResult runFirstShowing(TdmPrincipal &dm, Interaction &ui, const FirstShowingPrompts &prompts)
{
    const std::optional<AcceptedLogin> login = prompts.login();
    if (!login)
        return FirstShowingResult::EndApplication;

    dm.iniciarSessao(login->user, login->accessLevel);
    try {
        dm.RegistraEvento(EventoSistemaInicializado, dm.usuarioAtual());
        if (login->emptyPassword) {
            const std::optional<QString> chosen = prompts.newPassword();
            if (!chosen) {
                dm.database().close();
                return FirstShowingResult::EndApplication;
            }
            storePassword(dm, dm.usuarioAtual(), *chosen);
            ui.information(MensagemSenhaAlterada);
        }
        upgradeDatabase(dm.connection());
        dm.carregarChaveDbRh();
    } catch (const DbError &error) {
        // The window stays usable; the DB-RH switch then stays off.
        ui.error(error.message());
    }
    return FirstShowingResult::Running;
}

void recordEndOfSession(TdmPrincipal &dm)
{
    dm.RegistraEvento(EventoSistemaFinalizado, dm.loggedIn() ? dm.usuarioAtual() : UsuarioNaoIdentificado);
}

} // namespace kelm
