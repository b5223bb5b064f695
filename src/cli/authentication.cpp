#include "cli/authentication.h"

#include "cli/cliinteraction.h"
#include "cli/command.h"
#include "db/sqldialect.h"
#include "db/sqlquery.h"
#include "session/login.h"
#include "session/tdmprincipal.h"
#include "util/passwordcipher.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace kelm::cli
{

namespace
{

const QString UserOption = QStringLiteral("user");

#ifdef Q_OS_UNIX
// The controlling terminal with echo off for as long as the password is typed.
class QuietTerminal
{
public:
    QuietTerminal()
        : m_fd(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC))
    {
        if (m_fd < 0 || ::tcgetattr(m_fd, &m_saved) != 0)
            return;
        termios quiet = m_saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        m_quiet = ::tcsetattr(m_fd, TCSAFLUSH, &quiet) == 0;
    }
    ~QuietTerminal()
    {
        if (m_quiet)
            ::tcsetattr(m_fd, TCSAFLUSH, &m_saved);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    QuietTerminal(const QuietTerminal &) = delete;
    QuietTerminal &operator=(const QuietTerminal &) = delete;

    bool isOpen() const { return m_quiet; }

    void write(const QByteArray &text) const
    {
        [[maybe_unused]] const auto written = ::write(m_fd, text.constData(), size_t(text.size()));
    }

    std::optional<QByteArray> readLine() const
    {
        QByteArray line;
        char c = 0;
        for (;;) {
            const auto got = ::read(m_fd, &c, 1);
            if (got <= 0)
                return line.isEmpty() ? std::nullopt : std::optional<QByteArray>(line);
            if (c == '\n' || c == '\r')
                return line;
            line.append(c);
        }
    }

private:
    int m_fd;
    termios m_saved{};
    bool m_quiet = false;
};
#endif

std::optional<QString> typedPassword(const QString &user)
{
    return typedSecret(QStringLiteral("Senha de %1: ").arg(user));
}

// True when the user exists, is not blocked and still has the empty password, which only
// the desktop's password-change window can replace.
bool needsFirstPassword(TdmPrincipal &dm, const QString &user)
{
    SqlQuery lookup(dm.connection(),
                    QStringLiteral("SELECT bloqueado_usuario, senha_usuario FROM tbl_usuario "
                                   "WHERE %1 ORDER BY id_usuario = :paraExato DESC LIMIT 1")
                        .arg(SqlDialect(dm.connection())
                                 .equalsCaseless(QStringLiteral("id_usuario"), QStringLiteral(":paraID"))));
    lookup.bind({{QStringLiteral("paraID"), user}, {QStringLiteral("paraExato"), user}}).exec();
    if (!lookup.next())
        return false;
    const bool blocked = !lookup.value(0).isNull() && lookup.value(0).toInt() != 0;
    return !blocked && lookup.value(1).toString() == encipherPassword(QString());
}

void tellToChoosePassword(const QString &user)
{
    printErr(QStringLiteral("O usuário \"%1\" ainda não tem senha. Entre uma vez pelo KELM (programa de "
                            "janelas) para escolher a senha antes de usar a linha de comando.")
                 .arg(user));
}

} // namespace

std::optional<QString> typedSecret(const QString &prompt)
{
#ifdef Q_OS_UNIX
    const QuietTerminal terminal;
    if (!terminal.isOpen())
        return std::nullopt;
    terminal.write(prompt.toUtf8());
    const auto line = terminal.readLine();
    terminal.write("\n");
    if (!line)
        return std::nullopt;
    return QString::fromUtf8(*line);
#else
    Q_UNUSED(prompt);
    return std::nullopt;
#endif
}

void addAuthenticationOptions(QCommandLineParser &parser)
{
    parser.addOption({UserOption,
                      QStringLiteral("Usuário do KELM. A senha vem de %1 ou é pedida no terminal.")
                          .arg(QLatin1String(PasswordVariable)),
                      QStringLiteral("ID")});
}

std::optional<Session> authenticate(TdmPrincipal &dm, const QCommandLineParser &parser, int &exitCode)
{
    const QString user = parser.value(UserOption).trimmed();
    if (user.isEmpty()) {
        printErr(QStringLiteral("Informe o usuário com --user ID."));
        exitCode = BadInput;
        return std::nullopt;
    }
    if (needsFirstPassword(dm, user)) {
        tellToChoosePassword(user);
        exitCode = Refused;
        return std::nullopt;
    }
    QString password;
    if (qEnvironmentVariableIsSet(PasswordVariable)) {
        password = qEnvironmentVariable(PasswordVariable);
    } else {
        const auto typed = typedPassword(user);
        if (!typed) {
            printErr(QStringLiteral("Senha não informada: defina %1 ou execute o comando em um terminal.")
                         .arg(QLatin1String(PasswordVariable)));
            exitCode = BadInput;
            return std::nullopt;
        }
        password = *typed;
    }
    CliInteraction ui;
    const LoginResult result = attemptLogin(dm, user, password, ui);
    if (!result.accepted) {
        exitCode = Refused;
        return std::nullopt;
    }
    if (result.emptyPassword) {
        tellToChoosePassword(user);
        exitCode = Refused;
        return std::nullopt;
    }
    dm.iniciarSessao(user, result.accessLevel);
    return Session{user, result.accessLevel};
}

} // namespace kelm::cli
