#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>

namespace kelm
{

class Interaction;

// Shown, as information, whenever the check itself cannot be completed.
inline const QString kUpdateCheckFailedMessage =
    QStringLiteral("NÃO FOI POSSÍVEL VERIFICAR SE EXISTE NOVA VERSÃO DO KELM!\r\r"
                   "O SISTEMA VERIFICARÁ NA PRÓXIMA VEZ QUE FOR EXECUTADO!");

// Shown, as an error, when what the server offers is not signed with the KELM release key
// (no signature, a wrong one, or an updater that is not the one the signed version file names).
inline const QString kUpdateRejectedMessage =
    QStringLiteral("A atualização oferecida pelo servidor não tem uma assinatura válida do KELM e foi "
                   "descartada sem ser executada.\r\rO KELM continuará nesta versão. Avise o responsável "
                   "pelo servidor de atualização.");

// Shown, as an error, when the signed version file's validity ended: an old offer sent again.
QString updateExpiredMessage(const QDate &validUntil);

enum class UpdateOutcome {
    Continue,       // start-up goes on
    UpdaterStarted, // the updater runs now: the application must end without logging in
};

// Limits of one check. Start-up never waits long for the update server: each download has
// a deadline for the whole transfer (not only between packets) and a size cap, and is
// abandoned, as a failed check, past either.
struct UpdateCheckLimits {
    // Ed25519 public key (32 bytes) the version file and the updater must be signed with.
    QByteArray publicKey;
    qint64 maxVersionFileBytes = 64 * 1024;
    qint64 maxSignatureBytes = 1024;
    qint64 maxUpdaterBytes = qint64(200) * 1024 * 1024;
    int versionDeadlineMs = 4000;  // the version file and its signature together
    int updaterDeadlineMs = 60000; // the updater and its signature, when a new version exists
    // The day the version file's validity is compared with; invalid: the workstation's today.
    QDate today;
};

// The dotted numbers of two versions compared ("6.27.0.0" after "6.26.1.0", "6.3" before
// "6.10"; missing parts are 0). nullopt when either is not dotted numbers.
std::optional<int> compareVersions(const QString &a, const QString &b);

// The limits with the release key (updatesignature.h).
UpdateCheckLimits defaultUpdateCheckLimits();

// The start-up update check. Fetches "<serverUrl>/arquivos_vortan/kelm.txt" into
// "<dataFolder>/AutoAtualizarKELM/kelm.txt" (response headers into "<dataFolder>/Head.txt")
// and compares its first line, as dotted numbers, with `version`: only a greater version is
// acted on, so that an older signed offer sent again can neither bring an old release back
// nor hold updates. Then it fetches "arquivos_vortan/Atualizar.exe" into
// "AutoAtualizarKELM/Atualizar.exe" and starts it only when the version file carries a valid
// detached signature ("kelm.txt.sig"), the updater too ("Atualizar.exe.sig"), the updater's
// SHA-256 equals the version file's second line, and the date on its third line (yyyy-MM-dd,
// the last day the offer is valid) has not passed. Anything unsigned is refused with
// kUpdateRejectedMessage, an expired offer with updateExpiredMessage. An empty `serverUrl`
// means no check. Blocks until done; every failure is reported through `ui` and start-up
// goes on.
UpdateOutcome runUpdateCheck(const QString &dataFolder, const QString &serverUrl, const QString &version,
                             Interaction &ui);
UpdateOutcome runUpdateCheck(const QString &dataFolder, const QString &serverUrl, const QString &version,
                             Interaction &ui, const UpdateCheckLimits &limits);

} // namespace kelm
