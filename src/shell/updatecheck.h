#pragma once

#include <QString>

namespace kelm
{

class Interaction;

// Shown, as information, whenever the check itself cannot be completed.
inline const QString kUpdateCheckFailedMessage =
    QStringLiteral("NÃO FOI POSSÍVEL VERIFICAR SE EXISTE NOVA VERSÃO DO KELM!\r\r"
                   "O SISTEMA VERIFICARÁ NA PRÓXIMA VEZ QUE FOR EXECUTADO!");

// Shown, as an error, when the downloaded updater does not match the published SHA-256.
inline const QString kUpdateRejectedMessage =
    QStringLiteral("A atualização baixada do servidor não confere com o resumo SHA-256 publicado e foi "
                   "descartada.\r\rO KELM continuará nesta versão. Avise o responsável pelo servidor de "
                   "atualização.");

enum class UpdateOutcome {
    Continue,       // start-up goes on
    UpdaterStarted, // the updater runs now: the application must end without logging in
};

// The start-up update check. Fetches "<serverUrl>/arquivos_vortan/kelm.txt" into
// "<dataFolder>/AutoAtualizarKELM/kelm.txt" (response headers into "<dataFolder>/Head.txt")
// and compares its first line exactly with `version`. When they differ, fetches
// "arquivos_vortan/Atualizar.exe" into "AutoAtualizarKELM/Atualizar.exe" and starts it only
// when its SHA-256 equals the version file's second line. An empty `serverUrl` means no
// check. Blocks until done; every failure is reported through `ui` and start-up goes on.
UpdateOutcome runUpdateCheck(const QString &dataFolder, const QString &serverUrl, const QString &version,
                             Interaction &ui);

} // namespace kelm
