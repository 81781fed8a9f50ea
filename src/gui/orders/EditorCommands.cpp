#include "EditorCommands.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>

namespace
{

QAction *makeAction(QMainWindow *window, const char *name, const QString &caption, const QString &hint)
{
    auto *action = new QAction(caption, window);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    window->addAction(action);
    return action;
}

} // namespace

void EditorCommands::build(QMainWindow *window)
{
    QStyle *st = window->style();
    acClose = makeAction(window, "acClose", QStringLiteral("Uzavřít"), QStringLiteral("Uzavřít zakázku"));
    acClose->setIcon(st->standardIcon(QStyle::SP_DialogCloseButton));
    acPotvrd = makeAction(window, "acPotvrd", QStringLiteral("Potvrdit k odeslání"),
                          QStringLiteral("Potvrdit k odeslání a uzavřít"));
    acPotvrd->setIcon(st->standardIcon(QStyle::SP_DialogApplyButton));
    acDelete =
        makeAction(window, "acDelete", QStringLiteral("Smazat zakázku"), QStringLiteral("Smazat zakázku"));
    acDelete->setIcon(st->standardIcon(QStyle::SP_TrashIcon));
    acUnmark = makeAction(window, "acUnmark", QStringLiteral("Zpět do rozpracovaných"),
                          QStringLiteral("Zpět do rozpracovaných"));
    acUnmark->setIcon(st->standardIcon(QStyle::SP_ArrowBack));
    acUnmark->setEnabled(false);
    acSberna = makeAction(window, "acSberna", QStringLiteral("Výběr sběrny"), QStringLiteral("Změna sběrny"));
    acSberna->setIcon(st->standardIcon(QStyle::SP_DirHomeIcon));
    acPreview = makeAction(window, "acPreview", QStringLiteral("Náhled"), QStringLiteral("Náhled snímku"));
    acPreview->setIcon(st->standardIcon(QStyle::SP_FileDialogContentsView));
    acPreview->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    // The picture editor and the mask composition open their own windows, which this client does not have
    // yet.
    acUpravy =
        makeAction(window, "acUpravy", QStringLiteral("U&pravit snímek"), QStringLiteral("Upravit snímek"));
    acUpravy->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    acUpravy->setEnabled(false);
    acMaska = makeAction(window, "acMaska", QStringLiteral("&Vytvořit z masky"),
                         QStringLiteral("Vytvořit snímek z masky"));
    acMaska->setIcon(st->standardIcon(QStyle::SP_FileDialogListView));
    acMaska->setEnabled(false);
    acAddFile =
        makeAction(window, "acAddFile", QStringLiteral("Vlož soubor"), QStringLiteral("Vložit nový soubor"));
    acAddFile->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    acAddFile->setShortcut(QKeySequence(Qt::Key_Insert));
    acDelFile = makeAction(window, "acDelFile", QStringLiteral("O&dstraň soubor"),
                           QStringLiteral("Dostraň soubor ze zakázky"));
    acDelFile->setIcon(st->standardIcon(QStyle::SP_DialogDiscardButton));
    acDelFile->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    acCopy = makeAction(window, "acCopy", QStringLiteral("Duplikuj snímek"),
                        QStringLiteral("Vytvořit duplikát snímku"));
    acCopy->setIcon(st->standardIcon(QStyle::SP_FileLinkIcon));

    QMenuBar *bar = window->menuBar();
    bar->setNativeMenuBar(false);
    QMenu *mnZakazka = bar->addMenu(QStringLiteral("Zakázka"));
    mnZakazka->setObjectName(QStringLiteral("mnZakazka"));
    mnZakazka->addAction(acSberna);
    mnZakazka->addSeparator();
    mnZakazka->addActions({acPotvrd, acDelete, acUnmark});
    mnZakazka->addSeparator();
    mnZakazka->addAction(acClose);
    QMenu *mnSoubor = bar->addMenu(QStringLiteral("Soubor"));
    mnSoubor->setObjectName(QStringLiteral("mnSoubor"));
    mnSoubor->addActions({acAddFile, acDelFile, acPreview, acCopy, acUpravy, acMaska});

    auto *tools = new QToolBar(window);
    tools->setObjectName(QStringLiteral("ToolBar1"));
    tools->setMovable(false);
    tools->setFloatable(false);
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
    lbInfo = new QLabel(tools);
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    QFont bold = lbInfo->font();
    bold.setBold(true);
    lbInfo->setFont(bold);
    lbInfo->setStyleSheet(QStringLiteral("color: red"));
    tools->addWidget(lbInfo);
    window->addToolBar(tools);

    itemMenu = new QMenu(window);
    itemMenu->setObjectName(QStringLiteral("pmSoubor"));
    itemMenu->addActions({acPreview, acUpravy, acDelFile, acCopy});
    itemMenu->addSeparator();
    itemMenu->addActions({acAddFile, acMaska});
    itemMenu->setDefaultAction(acPreview);
}
