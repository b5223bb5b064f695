#pragma once

#include <QCommandLineParser>
#include <QString>
#include <optional>

namespace kelm
{
class TdmPrincipal;
}

namespace kelm::cli
{

// Who runs a command that reads business data.
struct Session {
    QString user;
    QString accessLevel;
};

// The environment variable that carries the password of unattended runs.
inline constexpr char PasswordVariable[] = "KELM_PASSWORD";

// A secret typed on the terminal without echo after `prompt`; nothing without a terminal.
std::optional<QString> typedSecret(const QString &prompt);

// Adds --user ID to a command's options.
void addAuthenticationOptions(QCommandLineParser &parser);

// Logs in the user of --user with the password of KELM_PASSWORD or, without it, typed on
// the terminal without echo. Goes through the log-in of the desktop, so a refusal writes
// the same audit event and prints the same message. A user who still has the empty
// password is sent to the desktop to choose one. On success the session is started in
// `dm`; otherwise `exitCode` says how to leave (1 refused, 2 missing input).
std::optional<Session> authenticate(TdmPrincipal &dm, const QCommandLineParser &parser, int &exitCode);

} // namespace kelm::cli
