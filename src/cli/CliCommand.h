#pragma once

#include <QList>
#include <QStringList>

class CliContext;

// Exit codes shared by all commands.
namespace CliExit
{
constexpr int Ok = 0;
constexpr int Negative = 1; // the command ran and found a fault (check)
constexpr int Error = 2;    // the client refused or failed; its message is on stderr
constexpr int Usage = 3;    // wrong command line
} // namespace CliExit

// A handler gets the arguments after the command's words, already counted
// against minArgs/maxArgs, and returns an exit code.
using CliHandler = int (*)(CliContext &ctx, const QStringList &args);

struct CliCommand {
    const char *name;    // one or more words: "check", "config get"
    const char *args;    // for the usage text: "KLÍČ HODNOTA"
    const char *summary; // one Czech line
    int minArgs;
    int maxArgs; // -1: no limit
    CliHandler handler;
};

const QList<CliCommand> &cliCommands();

// Handlers, by the file that holds them.
int cliHelp(CliContext &ctx, const QStringList &args);         // CliRunner.cpp
int cliCheck(CliContext &ctx, const QStringList &args);        // CliCheck.cpp
int cliConfigGet(CliContext &ctx, const QStringList &args);    // CliConfig.cpp
int cliConfigSet(CliContext &ctx, const QStringList &args);    // CliConfig.cpp
int cliConfigMaster(CliContext &ctx, const QStringList &args); // CliConfig.cpp
