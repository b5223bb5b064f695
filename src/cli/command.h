#pragma once

#include "db/databaselocation.h"
#include "files/gfip.h"

#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

namespace kelm
{
class TdmPrincipal;
}

namespace kelm::cli
{

// Exit codes shared by every command.
enum ExitCode { Ok = 0, Refused = 1, BadInput = 2 };

struct Context {
    QString dataFolder;
    QStringList arguments; // after the command name(s); argument 0 is the command path
};

// The database the command works on: --database, KELM_DATABASE, kelm.ini [banco] or the data
// folder's file. Raises DbError for an address that cannot be used.
DatabaseLocation databaseLocation(const Context &context);

int runInit(const Context &context);
int runUpgrade(const Context &context);
int runCheckDatabase(const Context &context);
int runMigrate(const Context &context);
int runCheck(const Context &context);
int runDv(const Context &context);
int runUser(const Context &context);
int runDirf(const Context &context);
// Writes the month's GFIP report into a PDF and returns its pages. kelm-cli has none: it hands
// a run with --report over to kelm-relatorios, which has.
using GfipReportPrinter = std::function<int(TdmPrincipal &dm, const GfipCompetencia &competencia,
                                            const QList<GfipPessoa> &pessoas, const QString &pdf)>;
int runGfip(const Context &context, const GfipReportPrinter &printReport);
int runConsolidador(const Context &context);
int runImport(const Context &context);
int runFolha(const Context &context);
int runIsencaoIr(const Context &context);
int runCopyDatabase(const Context &context);
int runRestore(const Context &context);
int runBackup(const Context &context);
int runEsocial(const Context &context);

using CommandMap = std::map<QString, std::function<int(const Context &)>>;

// Every command that needs no painting library.
CommandMap fileCommands();
// Runs the command named by the application's arguments (after the global options).
int dispatch(const CommandMap &commands);

// Parses the command's own options; prints help and returns false on --help or an error
// (then `exitCode` says how to leave).
bool parseCommand(QCommandLineParser &parser, const Context &context, const QString &description,
                  int &exitCode);

void printOut(const QString &text);
void printErr(const QString &text);

} // namespace kelm::cli
