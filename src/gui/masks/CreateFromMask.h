#pragma once

class QWidget;
class TDM;
class TFZakazka;

// Composing a picture from a mask: the mask chooser, then, for the chosen mask, the
// composition window, both modal. With an order editor the composed pictures become
// its items; without one (the main window) the result opens in a new picture editor.
void CreateFromMask(TDM &dm, TFZakazka *orderEditor, QWidget *parent = nullptr);
