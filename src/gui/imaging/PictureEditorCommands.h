#pragma once

#include <QList>

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QMainWindow;
class QMenu;
class QSlider;
class QSpinBox;
class QToolBar;
class QToolButton;

// The picture editor's commands, menus, tool bar and the text objects' pop-up menu.
// The window connects and enables them; what they do is the window's business.
struct PictureEditorCommands {
    void build(QMainWindow *window);

    // "&Soubor"
    QAction *mnNovy = nullptr, *mnOtevrit = nullptr, *mnUlozit = nullptr, *mnUlozitJako = nullptr;
    // "Úpr&avy"
    QAction *mnZpet = nullptr, *mnVyjmout = nullptr, *mnKopirovat = nullptr, *mnVlozit = nullptr,
            *mnVlozitDoVyberu = nullptr, *mnOriznout = nullptr;
    // "&Obraz"
    QAction *mnUpravaBarev = nullptr, *mnNegativ = nullptr, *mnStupneSedi = nullptr, *mnCernobile = nullptr,
            *mnTrueColor = nullptr, *mnVymaz = nullptr;
    // "&Nástroje"
    QAction *mnEfekty = nullptr, *mnRotace = nullptr, *mnVertikalni = nullptr, *mnHorizontalni = nullptr;
    // The top-level "Vlož do masky", shown only in mask mode.
    QAction *mnVlozDoMasky = nullptr;
    QMenu *mnSoubor = nullptr, *mnUpravy = nullptr, *mnObraz = nullptr, *mnNastroje = nullptr;

    // Tool bar buttons; the visibility of a button is that of its tool bar action.
    QToolBar *toolBar = nullptr;
    QToolButton *btNovy = nullptr, *btOtevrit = nullptr, *btUlozit = nullptr, *btVyjmout = nullptr,
                *btKopirovat = nullptr, *btVlozit = nullptr, *btZpet = nullptr, *btEfekty = nullptr,
                *btUpravaBarev = nullptr;
    QAction *slotNovy = nullptr, *slotOtevrit = nullptr, *slotUlozit = nullptr;
    QComboBox *cbZoom = nullptr;
    QSlider *tbZoom = nullptr;
    // The eight tools, in tool bar order: object, rectangle, polygon, ellipse, wand, text, hand, magnifier.
    QToolButton *btObjekt = nullptr, *btVyber = nullptr, *btPolygon = nullptr, *btElipsa = nullptr,
                *btKouzelnaRuka = nullptr, *btText = nullptr, *btRuka = nullptr, *btLupa = nullptr;
    QList<QToolButton *> tools;
    QSpinBox *edTolerance = nullptr;
    QCheckBox *cbPomer = nullptr;

    // The pop-up menu of the view for text objects.
    QMenu *pmText = nullptr;
    QAction *mnPismo = nullptr, *mnBarva = nullptr, *mnRoztahni = nullptr, *mnOdstran = nullptr;
};
