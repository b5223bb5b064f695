#include "cli/handover.h"

#include "cli/command.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace kelm::cli
{

bool paintsReport(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--data-dir" || argument == "--database") {
            ++i;
            continue;
        }
        if (argument.startsWith('-'))
            continue;
        if (argument == "report")
            return true;
        if (argument == "gfip")
            return std::any_of(argv + i + 1, argv + argc, [](const char *option) {
                const QByteArray text(option);
                return text == "--report" || text.startsWith("--report=");
            });
        return false;
    }
    return false;
}

namespace
{

// Beside the running program: /proc/self/exe, since no application object exists yet.
QByteArray reportsProgram()
{
    const QByteArray named = qgetenv("KELM_RELATORIOS");
    if (!named.isEmpty())
        return named;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return QByteArrayLiteral("kelm-relatorios");
    return QByteArray::fromStdString((self.parent_path() / "kelm-relatorios").string());
}

} // namespace

int handOverToReports(char **argv)
{
    const QByteArray program = reportsProgram();
    ::execv(program.constData(), argv);
    const int why = errno;
    printErr(QStringLiteral("O programa de relatórios (%1) não pôde ser executado: %2. Reinstale o sistema.")
                 .arg(QString::fromLocal8Bit(program),
                      why == ENOENT ? QStringLiteral("não foi encontrado junto do kelm-cli")
                                    : QString::fromLocal8Bit(std::strerror(why))));
    return Refused;
}

} // namespace kelm::cli
