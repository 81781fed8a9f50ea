#include "CliCommand.h"

// Every command of the companion. A new command is a handler in the file of its
// group plus one row here; the dispatcher and the usage text follow this table.
const QList<CliCommand> &cliCommands()
{
    static const QList<CliCommand> table = {
        {"check", "", "test ovladačů a obou databází (0 = vše v pořádku, 1 = chyba)", 0, 0, cliCheck},
        {"config get", "KLÍČ", "vypíše hodnotu nastavení z User.mdb", 1, 1, cliConfigGet},
        {"config set", "KLÍČ HODNOTA", "uloží hodnotu nastavení do User.mdb", 2, 2, cliConfigSet},
        {"config master", "KLÍČ", "vypíše hodnotu nastavení z Master.mdb", 1, 1, cliConfigMaster},
        {"help", "", "vypíše tuto nápovědu", 0, 0, cliHelp},
    };
    return table;
}
