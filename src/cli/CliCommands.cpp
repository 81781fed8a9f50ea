/*
 * Defines the companion's command table: each row gives the command's words, its argument text and
 * Czech summary for the usage text, its allowed argument count, its handler and its options.
 * cliCommands() builds the table once and returns it by reference.
 */
#include "CliCommand.h"

// Every command of the companion. A new command is a handler in the file of its
// group plus one row here; the dispatcher and the usage text follow this table.
const QList<CliCommand> &cliCommands()
{
    // A function-local static, so the table is built on the first call and the returned reference
    // stays valid until the program ends. When minArgs equals maxArgs the argument count is fixed;
    // -1 leaves it open, as in order add and picture edit, which take any number of files or
    // edits. An option whose value is nullptr is a flag, as --os2 is here; none of these options
    // sets list, so each takes exactly one value. Several names share a first word, such as
    // "order" or "config", and are told apart by their second word.
    static const QList<CliCommand> table = {
        {"check", "", "test ovladačů a obou databází (0 = vše v pořádku, 1 = chyba)", 0, 0, cliCheck, {}},
        {"config get", "KLÍČ", "vypíše hodnotu nastavení z User.mdb", 1, 1, cliConfigGet, {}},
        {"config set", "KLÍČ HODNOTA", "uloží hodnotu nastavení do User.mdb", 2, 2, cliConfigSet, {}},
        {"config master", "KLÍČ", "vypíše hodnotu nastavení z Master.mdb", 1, 1, cliConfigMaster, {}},
        {"order new", "normal|express|hobby", "založí zakázku a vypíše její číslo", 1, 1, cliOrderNew,
         {{"point", "KÓD"}}},
        {"order set", "ZAKÁZKA", "změní údaje rozpracované zakázky a přepočítá cenu", 1, 1, cliOrderSet,
         {{"customer", "TEXT"},
          {"email", "TEXT"},
          {"sms", "TEXT"},
          {"note", "TEXT"},
          {"work", "PRÁCE"},
          {"cd", "on|off"},
          {"calibration", "on|off"},
          {"point", "KÓD"}}},
        {"order add", "ZAKÁZKA SOUBOR…", "vloží snímky do zakázky a vypíše čísla nových položek", 2, -1, cliOrderAdd,
         {{"quantity", "N"}, {"work", "PRÁCE"}, {"surface", "0|1"}, {"format", "0|1|2"}, {"placement", "0|1|2"}}},
        {"order list", "", "vypíše zakázky (číslo, stav, typ, sběrna, souborů, velikost, cena, zákazník)", 0, 0,
         cliOrderList, {{"folder", "0|1|2"}}},
        {"order confirm", "ZAKÁZKA", "potvrdí zakázku k odeslání a zapíše její balíček", 1, 1, cliOrderConfirm, {}},
        {"order unconfirm", "ZAKÁZKA", "vrátí potvrzenou zakázku mezi rozpracované", 1, 1, cliOrderUnconfirm, {}},
        {"order delete", "ZAKÁZKA", "smaže zakázku (jen s --yes)", 1, 1, cliOrderDelete, {}},
        {"order price", "ZAKÁZKA", "přepočítá cenu jako editor a vypíše cenu, velikost a počet souborů", 1, 1,
         cliOrderPrice, {}},
        {"order item", "ZAKÁZKA POLOŽKA", "změní položku rozpracované zakázky a přepočítá cenu", 2, 2, cliOrderItem,
         {{"quantity", "N"},
          {"work", "PRÁCE"},
          {"surface", "0|1"},
          {"format", "0|1|2"},
          {"placement", "0|1|2"},
          {"description", "TEXT"}}},
        {"render", "SNÍMEK PRÁCE FORMÁT", "vykreslí finální výstup snímku do souboru JPEG", 3, 3, cliRender,
         {{"out", "SOUBOR"}}},
        {"picture edit", "VSTUP VÝSTUP [ÚPRAVA…]",
         "upraví snímek příkazy editoru a uloží jej podle přípony výstupu (ÚPRAVA: crop:X1,Y1,X2,Y2 "
         "rotate:0|90|180|270 mirror-v mirror-h negative grey mono truecolor clear; --os2: BMP pro OS/2)",
         2, -1, cliPictureEdit, {{"os2", nullptr}}},
        {"picture select", "ŠÍŘKAxVÝŠKA", "vypíše počáteční výběr editoru (x1xy1  x2xy2) pro produkt nebo poměr V/Š",
         1, 1, cliPictureSelect, {{"product", "SIRKAxVYSKA"}, {"ratio", "V/Š"}}},
        {"archive import", "SOUBOR", "uloží snímek do archivu a vypíše jeho číslo", 1, 1, cliArchiveImport, {}},
        {"transfer test", "", "otestuje spojení s laboratoří (0 = v pořádku, 1 = neúspěšný)", 0, 0, cliTransferTest, {}},
        {"transfer run", "", "odešle potvrzené zakázky do laboratoře (0 = vše odesláno, 1 = některá zůstala)", 0, 0,
         cliTransferRun, {}},
        {"help", "", "vypíše tuto nápovědu", 0, 0, cliHelp, {}},
    };
    return table;
}
