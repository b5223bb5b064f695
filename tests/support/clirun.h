#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace kelm::test
{

struct CliRun {
    int exitCode;
    QString out;
    QString err;
};

// Runs kelm-cli on `dataDir`, detached from any terminal as a scheduled job would be, so a
// password prompt can never wait for a keyboard. A null `password` leaves KELM_PASSWORD
// unset; an empty one sets it empty.
inline CliRun runKelmCli(const QString &dataDir, const QStringList &arguments,
                         const QString &password = QString())
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("KELM_PASSWORD"));
    if (!password.isNull())
        environment.insert(QStringLiteral("KELM_PASSWORD"), password);
    process.setProcessEnvironment(environment);
#ifdef Q_OS_UNIX
    process.setChildProcessModifier([] { ::setsid(); });
#endif
    process.start(QStringLiteral(KELM_CLI_PATH),
                  QStringList{QStringLiteral("--data-dir"), dataDir} + arguments);
    // A guard against a hang only (ctest stops a test program at 300 s): long runs on a busy
    // machine, or against the server, take their time.
    if (!process.waitForFinished(240000)) {
        process.kill();
        process.waitForFinished();
        return {-1, QString::fromUtf8(process.readAllStandardOutput()),
                QStringLiteral("kelm-cli did not finish within 240 s\n") +
                    QString::fromUtf8(process.readAllStandardError())};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace kelm::test
