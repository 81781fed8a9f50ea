#pragma once

#include "PixlaneError.h"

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

// A malformed argument or option value found by a handler: the message goes
// to stderr and the exit code is Usage.
class CliUsageError : public PixlaneError
{
public:
    using PixlaneError::PixlaneError;
};

// A handler gets the arguments after the command's words, already counted
// against minArgs/maxArgs, and returns an exit code. Its options are in
// CliContext::option().
using CliHandler = int (*)(CliContext &ctx, const QStringList &args);

// An option of one command: "--name VALUE" or "--name=VALUE". The value is the
// next argument whatever it looks like, so "--quantity -5" works.
struct CliOption {
    const char *name;  // without the dashes: "point"
    const char *value; // for the usage text: "KÓD"; options without a value are flags (nullptr)
    // A list: "--name A B C" takes the arguments up to the next option (or the end),
    // "--name=A" one; repeated, the values add up. Read with CliContext::optionValues().
    bool list = false;
};

struct CliCommand {
    const char *name;    // one or more words: "check", "config get"
    const char *args;    // for the usage text: "KLÍČ HODNOTA"
    const char *summary; // one Czech line
    int minArgs;
    int maxArgs; // -1: no limit
    CliHandler handler;
    QList<CliOption> options;
};

const QList<CliCommand> &cliCommands();

// Handlers, by the file that holds them.
int cliHelp(CliContext &ctx, const QStringList &args);           // CliRunner.cpp
int cliCheck(CliContext &ctx, const QStringList &args);          // CliCheck.cpp
int cliConfigGet(CliContext &ctx, const QStringList &args);      // CliConfig.cpp
int cliConfigSet(CliContext &ctx, const QStringList &args);      // CliConfig.cpp
int cliConfigMaster(CliContext &ctx, const QStringList &args);   // CliConfig.cpp
int cliOrderNew(CliContext &ctx, const QStringList &args);       // CliOrder.cpp
int cliOrderSet(CliContext &ctx, const QStringList &args);       // CliOrder.cpp
int cliOrderAdd(CliContext &ctx, const QStringList &args);       // CliOrder.cpp
int cliOrderList(CliContext &ctx, const QStringList &args);      // CliOrder.cpp
int cliOrderConfirm(CliContext &ctx, const QStringList &args);   // CliOrder.cpp
int cliOrderUnconfirm(CliContext &ctx, const QStringList &args); // CliOrder.cpp
int cliOrderDelete(CliContext &ctx, const QStringList &args);    // CliOrder.cpp
int cliOrderPrice(CliContext &ctx, const QStringList &args);     // CliOrder.cpp
int cliOrderItem(CliContext &ctx, const QStringList &args);      // CliOrder.cpp
int cliPictureEdit(CliContext &ctx, const QStringList &args);    // CliPicture.cpp
int cliPictureSelect(CliContext &ctx, const QStringList &args);  // CliPicture.cpp
int cliArchiveImport(CliContext &ctx, const QStringList &args);  // CliArchive.cpp
int cliRender(CliContext &ctx, const QStringList &args);         // CliRender.cpp
int cliTransferTest(CliContext &ctx, const QStringList &args);   // CliTransfer.cpp
int cliTransferRun(CliContext &ctx, const QStringList &args);    // CliTransfer.cpp
int cliMediaCopy(CliContext &ctx, const QStringList &args);      // CliMedia.cpp
int cliMediaConfirm(CliContext &ctx, const QStringList &args);   // CliMedia.cpp
int cliUpdateCheck(CliContext &ctx, const QStringList &args);    // CliUpdate.cpp
int cliUpdateMaster(CliContext &ctx, const QStringList &args);   // CliUpdate.cpp
int cliUpdateClient(CliContext &ctx, const QStringList &args);   // CliUpdate.cpp
int cliMaskCheck(CliContext &ctx, const QStringList &args);      // CliMaskInstall.cpp
int cliMaskDownload(CliContext &ctx, const QStringList &args);   // CliMaskInstall.cpp
int cliMaskList(CliContext &ctx, const QStringList &args);       // CliMaskList.cpp
int cliMaskCompose(CliContext &ctx, const QStringList &args);    // CliMaskCompose.cpp
int cliPriceList(CliContext &ctx, const QStringList &args);      // CliPriceList.cpp
int cliLangList(CliContext &ctx, const QStringList &args);       // CliLang.cpp
int cliLangSet(CliContext &ctx, const QStringList &args);        // CliLang.cpp
