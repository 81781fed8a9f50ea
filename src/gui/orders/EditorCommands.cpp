/*
 * Builds the order editor's commands: each action is created as a child of the main window, then
 * the same QAction objects are put into the menu bar, a toolbar and the item context menu. Because
 * all three share one object per command, enabling, disabling or triggering an action in one place
 * affects every place that shows it. build creates a new set of actions each time it is called.
 */
#include "EditorCommands.h"

#include "EditorIcons.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace
{

QAction *makeAction(QMainWindow *window, const char *name, const QString &caption, const QString &hint)
{
    // Parented to the window, which then owns and deletes it.
    auto *action = new QAction(caption, window);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    // Adding the action to the window keeps its shortcut active while the window is active, even
    // when no visible menu or button shows it.
    window->addAction(action);
    return action;
}

} // namespace

void EditorCommands::build(QMainWindow *window)
{
    acClose = makeAction(window, "acClose", QCoreApplication::translate("EditorCommands", "Uzavřít"), QCoreApplication::translate("EditorCommands", "Uzavřít zakázku"));
    acClose->setIcon(EditorIcons::icon(EditorIcons::Close));
    acPotvrd = makeAction(window, "acPotvrd", QCoreApplication::translate("EditorCommands", "Potvrdit k odeslání"),
                          QCoreApplication::translate("EditorCommands", "Potvrdit k odeslání a uzavřít"));
    acPotvrd->setIcon(EditorIcons::icon(EditorIcons::Confirm));
    acDelete =
        makeAction(window, "acDelete", QCoreApplication::translate("EditorCommands", "Smazat zakázku"), QCoreApplication::translate("EditorCommands", "Smazat zakázku"));
    acDelete->setIcon(EditorIcons::icon(EditorIcons::Delete));
    acUnmark = makeAction(window, "acUnmark", QCoreApplication::translate("EditorCommands", "Zpět do rozpracovaných"),
                          QCoreApplication::translate("EditorCommands", "Zpět do rozpracovaných"));
    acUnmark->setIcon(EditorIcons::icon(EditorIcons::Unmark));
    // acUnmark starts disabled; the window decides later when to enable it.
    acUnmark->setEnabled(false);
    acSberna = makeAction(window, "acSberna", QCoreApplication::translate("EditorCommands", "Výběr sběrny"), QCoreApplication::translate("EditorCommands", "Změna sběrny"));
    acSberna->setIcon(EditorIcons::icon(EditorIcons::CollectionPoint));
    acPreview = makeAction(window, "acPreview", QCoreApplication::translate("EditorCommands", "Náhled"), QCoreApplication::translate("EditorCommands", "Náhled snímku"));
    acPreview->setIcon(EditorIcons::icon(EditorIcons::Preview));
    // Both Return and the keypad's Enter key open the preview with Ctrl.
    acPreview->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    acUpravy =
        makeAction(window, "acUpravy", QCoreApplication::translate("EditorCommands", "U&pravit snímek"), QCoreApplication::translate("EditorCommands", "Upravit snímek"));
    acUpravy->setIcon(EditorIcons::icon(EditorIcons::Edit));
    acMaska = makeAction(window, "acMaska", QCoreApplication::translate("EditorCommands", "&Vytvořit z masky"),
                         QCoreApplication::translate("EditorCommands", "Vytvořit snímek z masky"));
    acMaska->setIcon(EditorIcons::icon(EditorIcons::Mask));
    acAddFile =
        makeAction(window, "acAddFile", QCoreApplication::translate("EditorCommands", "Vlož soubor"), QCoreApplication::translate("EditorCommands", "Vložit nový soubor"));
    acAddFile->setIcon(EditorIcons::icon(EditorIcons::AddFile));
    // Insert adds a file, and Ctrl+Delete below removes one.
    acAddFile->setShortcut(QKeySequence(Qt::Key_Insert));
    acDelFile = makeAction(window, "acDelFile", QCoreApplication::translate("EditorCommands", "O&dstraň soubor"),
                           QCoreApplication::translate("EditorCommands", "Dostraň soubor ze zakázky"));
    acDelFile->setIcon(EditorIcons::icon(EditorIcons::RemoveFile));
    acDelFile->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    acCopy = makeAction(window, "acCopy", QCoreApplication::translate("EditorCommands", "Duplikuj snímek"),
                        QCoreApplication::translate("EditorCommands", "Vytvořit duplikát snímku"));
    acCopy->setIcon(EditorIcons::icon(EditorIcons::Copy));

    QMenuBar *bar = window->menuBar();
    // Keeps the menu bar inside the window on platforms that would otherwise move it to a global
    // menu bar.
    bar->setNativeMenuBar(false);
    QMenu *mnZakazka = bar->addMenu(QCoreApplication::translate("EditorCommands", "Zakázka"));
    mnZakazka->setObjectName(QStringLiteral("mnZakazka"));
    mnZakazka->addAction(acSberna);
    mnZakazka->addSeparator();
    // The actions appear in the order listed, between the two separators.
    mnZakazka->addActions({acPotvrd, acDelete, acUnmark});
    mnZakazka->addSeparator();
    mnZakazka->addAction(acClose);
    QMenu *mnSoubor = bar->addMenu(QCoreApplication::translate("EditorCommands", "Soubor"));
    mnSoubor->setObjectName(QStringLiteral("mnSoubor"));
    mnSoubor->addActions({acAddFile, acDelFile, acPreview, acCopy, acUpravy, acMaska});

    auto *tools = new QToolBar(window);
    tools->setObjectName(QStringLiteral("ToolBar1"));
    // The toolbar stays fixed at the top and cannot be detached.
    tools->setMovable(false);
    tools->setFloatable(false);
    // Icons are drawn at 24 and 48 pixels; QIcon scales them down to 20.
    tools->setIconSize(QSize(20, 20));
    tools->addActions({acClose, acPotvrd});
    tools->addSeparator();
    tools->addActions({acDelete, acUnmark});
    tools->addSeparator();
    tools->addAction(acSberna);
    tools->addSeparator();
    tools->addActions({acPreview, acUpravy, acMaska});
    tools->addSeparator();
    tools->addActions({acAddFile, acDelFile, acCopy});
    tools->addSeparator();
    // The label is parented to the toolbar and added last, after the final separator.
    lbInfo = new QLabel(tools);
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    QFont bold = lbInfo->font();
    bold.setBold(true);
    lbInfo->setFont(bold);
    lbInfo->setStyleSheet(QStringLiteral("color: red"));
    tools->addWidget(lbInfo);
    window->addToolBar(tools);

    // The menu is only built here; the window chooses where to pop it up.
    itemMenu = new QMenu(window);
    itemMenu->setObjectName(QStringLiteral("pmSoubor"));
    itemMenu->addActions({acPreview, acUpravy, acDelFile, acCopy});
    itemMenu->addSeparator();
    itemMenu->addActions({acAddFile, acMaska});
    // The default action is shown in bold in the menu.
    itemMenu->setDefaultAction(acPreview);
}
