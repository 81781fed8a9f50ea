/*
 * Fills a submenu with one action per candidate that Languages::MenuItems finds for the folder. If
 * there are none, it disables the submenu's own entry. A triggered action runs
 * Languages::ChooseLanguage inside runGuarded, reporting through ui or, when ui is null, through a
 * GuiInteraction built on the window that owns the menu chain.
 */
#include "LanguageMenu.h"

#include "GuiInteraction.h"
#include "Languages.h"

#include <QAction>
#include <QMenu>

namespace
{

// The window the menu belongs to: messages open over it, not over the closing menu.
QWidget *ownerWindow(QMenu *menu)
{
    QWidget *w = menu;
    // Climbs past every nested QMenu, so a submenu reports its top-level window; a chain with no
    // non-menu parent gives null.
    while (w && qobject_cast<QMenu *>(w))
        w = w->parentWidget();
    return w ? w->window() : nullptr;
}

} // namespace

void BuildLanguageMenu(QMenu *submenu, const QString &folder, Interaction *ui)
{
    const QList<Languages::Candidate> items = Languages::MenuItems(folder);
    for (const Languages::Candidate &item : items) {
        QAction *action = submenu->addAction(item.caption);
        action->setObjectName(item.name);
        QObject::connect(action, &QAction::triggered, submenu, [submenu, name = item.name, ui] {
            QWidget *owner = ownerWindow(submenu);
            runGuarded(owner, [owner, &name, ui] {
                if (ui) {
                    Languages::ChooseLanguage(name, *ui);
                } else {
                    GuiInteraction boxes(owner);
                    Languages::ChooseLanguage(name, boxes);
                }
            });
        });
    }
    submenu->menuAction()->setEnabled(!items.isEmpty());
}
