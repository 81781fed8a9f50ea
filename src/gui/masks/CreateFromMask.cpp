/*
 * Runs the mask chooser modally and, only when it is accepted with a current row, opens the
 * composition window for that mask's id and the given order editor. Both dialogs are deleted
 * explicitly afterwards.
 */
#include "CreateFromMask.h"

#include "TVyberMaskyF.h"
#include "TfMaska.h"

#include <QPointer>

void CreateFromMask(TDM &dm, TFZakazka *orderEditor, QWidget *parent)
{
    // Held by guarded pointers: a parent closing meanwhile takes its children along.
    QPointer<TVyberMaskyF> chooser = new TVyberMaskyF(dm, parent);
    std::optional<MaskCatalogEntry> mask;
    if (chooser->exec() == QDialog::Accepted && chooser)
        mask = chooser->currentMask();
    if (mask) {
        QPointer<TfMaska> window = new TfMaska(dm, parent);
        window->setMaskId(mask->id);
        window->setOrderEditor(orderEditor);
        window->exec();
        delete window.data();
    }
    delete chooser.data();
}
