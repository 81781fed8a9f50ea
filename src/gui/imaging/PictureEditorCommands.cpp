/*
 * Builds the picture editor's whole command surface on one main window: actions with captions,
 * shortcuts and icons, the four menus, a single tool bar with command buttons, zoom controls,
 * eight checkable tool buttons, the wand tolerance and the aspect checkbox, and a separate pop-up
 * menu for text objects. build() fills the pointer fields of PictureEditorCommands in one pass, so
 * it has to run before the window connects or enables anything; until then every field is null. A
 * menu entry and its tool bar button share one QAction, so enabling, disabling or triggering it
 * affects both. Commands without a stock style icon get one painted at run time by drawn().
 */
#include "PictureEditorCommands.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace
{

// Creates a named action owned by the window. Adding it to the window itself lets its shortcut
// fire even when no visible menu or tool bar holds the action.
QAction *makeAction(QMainWindow *window, const char *name, const QString &caption,
                    const QKeySequence &shortcut = {})
{
    auto *action = new QAction(caption, window);
    // The object name lets the action be looked up by name, like the menus and buttons below.
    action->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    window->addAction(action);
    return action;
}

// Wraps an existing action in an auto-raised button, so the button follows the action's enabled
// state and triggers it when clicked. The QAction that QToolBar::addWidget returns controls the
// button's visibility in the bar; when slot is given it is stored there so the window can hide or
// show the button.
QToolButton *makeButton(QToolBar *bar, const char *name, QAction *action, const QString &hint,
                        QAction **slot = nullptr)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setDefaultAction(action);
    // Set after setDefaultAction, so the hint replaces the tooltip the action would otherwise give
    // the button.
    button->setToolTip(hint);
    button->setAutoRaise(true);
    QAction *placed = bar->addWidget(button);
    if (slot)
        *slot = placed;
    return button;
}

// An icon of the picture editor drawn in code: the client ships no icon files.
QIcon drawn(const std::function<void(QPainter &)> &draw)
{
    // 20 by 20 matches the icon size build() gives the tool bar, so drawn icons are not rescaled;
    // the transparent fill keeps everything the callback leaves untouched see-through.
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return QIcon(pm);
}

} // namespace

void PictureEditorCommands::build(QMainWindow *window)
{
    // The style supplies the platform's stock icons for the file and back commands; the remaining
    // icons are drawn.
    QStyle *st = window->style();
    // Every caption goes through translate with the "PictureEditorCommands" context so a
    // translation file can replace it; the & marks the mnemonic letter.
    mnNovy = makeAction(window, "mnNovy", QCoreApplication::translate("PictureEditorCommands", "&Nový"),
                        QKeySequence(Qt::CTRL | Qt::Key_N));
    mnNovy->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    mnOtevrit =
        makeAction(window, "mnOtevrit", QCoreApplication::translate("PictureEditorCommands", "&Otevřít"),
                   QKeySequence(Qt::CTRL | Qt::Key_O));
    mnOtevrit->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
    mnUlozit = makeAction(window, "mnUlozit", QCoreApplication::translate("PictureEditorCommands", "&Uložit"),
                          QKeySequence(Qt::CTRL | Qt::Key_S));
    mnUlozit->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
    mnUlozitJako = makeAction(window, "mnUlozitJako",
                              QCoreApplication::translate("PictureEditorCommands", "Uložit &Jako..."));

    mnZpet = makeAction(window, "mnZpet", QCoreApplication::translate("PictureEditorCommands", "&Zpět"));
    mnZpet->setIcon(st->standardIcon(QStyle::SP_ArrowBack));
    mnVyjmout =
        makeAction(window, "mnVyjmout", QCoreApplication::translate("PictureEditorCommands", "&Vyjmout"),
                   QKeySequence(Qt::CTRL | Qt::Key_X));
    // Two rings at the bottom joined by two crossing strokes.
    mnVyjmout->setIcon(drawn([](QPainter &p) {
        p.setPen(QPen(Qt::black, 2));
        p.drawEllipse(QRectF(2, 12, 6, 6));
        p.drawEllipse(QRectF(12, 12, 6, 6));
        p.drawLine(QPointF(7, 13), QPointF(15, 2));
        p.drawLine(QPointF(13, 13), QPointF(5, 2));
    }));
    mnKopirovat =
        makeAction(window, "mnKopirovat", QCoreApplication::translate("PictureEditorCommands", "&Kopírovat"),
                   QKeySequence(Qt::CTRL | Qt::Key_C));
    // Two white-filled rectangles; the second is drawn after the first, so it covers the overlap.
    mnKopirovat->setIcon(drawn([](QPainter &p) {
        p.setPen(QPen(Qt::black, 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2, 2, 10, 12));
        p.drawRect(QRectF(8, 6, 10, 12));
    }));
    mnVlozit = makeAction(window, "mnVlozit", QCoreApplication::translate("PictureEditorCommands", "V&ložit"),
                          QKeySequence(Qt::CTRL | Qt::Key_V));
    // A brown board with a smaller white sheet painted over its lower right part.
    mnVlozit->setIcon(drawn([](QPainter &p) {
        p.setPen(QPen(Qt::black, 1.5));
        p.setBrush(QColor(200, 160, 90));
        p.drawRect(QRectF(3, 3, 12, 15));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 8, 10, 10));
    }));
    mnVlozitDoVyberu = makeAction(window, "mnVlozitDoVyberu",
                                  QCoreApplication::translate("PictureEditorCommands", "Vl&ožit do výběru"));
    mnOriznout =
        makeAction(window, "mnOriznout", QCoreApplication::translate("PictureEditorCommands", "Oříznout"));

    mnUpravaBarev = makeAction(window, "mnUpravaBarev",
                               QCoreApplication::translate("PictureEditorCommands", "Úprava &Barev..."));
    // Three overlapping discs in red, green and blue with no outline; later discs cover earlier
    // ones where they meet.
    mnUpravaBarev->setIcon(drawn([](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 40, 40));
        p.drawEllipse(QRectF(1, 1, 11, 11));
        p.setBrush(QColor(40, 180, 40));
        p.drawEllipse(QRectF(8, 1, 11, 11));
        p.setBrush(QColor(40, 80, 230));
        p.drawEllipse(QRectF(4.5, 8, 11, 11));
    }));
    mnNegativ =
        makeAction(window, "mnNegativ", QCoreApplication::translate("PictureEditorCommands", "&Negativ"));
    mnStupneSedi = makeAction(window, "mnStupneSedi",
                              QCoreApplication::translate("PictureEditorCommands", "&Stupně šedi"));
    mnCernobile = makeAction(window, "mnCernobile",
                             QCoreApplication::translate("PictureEditorCommands", "Převeď na černobílé"));
    mnTrueColor = makeAction(window, "mnTrueColor",
                             QCoreApplication::translate("PictureEditorCommands", "Převeď na True color"));
    mnVymaz = makeAction(window, "mnVymaz", QCoreApplication::translate("PictureEditorCommands", "&Vymaž"));

    mnEfekty =
        makeAction(window, "mnEfekty", QCoreApplication::translate("PictureEditorCommands", "&Efekty..."));
    mnEfekty->setIcon(drawn([](QPainter &p) {
        p.setPen(QPen(QColor(120, 60, 180), 2));
        p.drawLine(QPointF(3, 17), QPointF(13, 7));
        p.setPen(QPen(QColor(240, 180, 0), 2));
        // Three 2-pixel yellow points at (15,3), (17,9) and (11,2), near the upper end of the
        // purple stroke.
        for (const QPointF &c : {QPointF(15, 3), QPointF(17, 9), QPointF(11, 2)})
            p.drawPoint(c);
    }));
    mnRotace =
        makeAction(window, "mnRotace", QCoreApplication::translate("PictureEditorCommands", "&Rotace"));
    mnVertikalni = makeAction(window, "mnVertikalni",
                              QCoreApplication::translate("PictureEditorCommands", "&Vertikální zrcadlo"));
    mnHorizontalni =
        makeAction(window, "mnHorizontalni",
                   QCoreApplication::translate("PictureEditorCommands", "&Horizontální zrcadlo"));
    mnVlozDoMasky = makeAction(window, "mnVlozDoMasky",
                               QCoreApplication::translate("PictureEditorCommands", "Vlož do masky"));

    QMenuBar *bar = window->menuBar();
    // Keeps the menus inside the editor window instead of handing them to a platform-wide menu
    // bar.
    bar->setNativeMenuBar(false);
    // Each menu gets an object name so it can be found by name, like the actions it holds.
    mnSoubor = bar->addMenu(QCoreApplication::translate("PictureEditorCommands", "&Soubor"));
    mnSoubor->setObjectName(QStringLiteral("mnSoubor"));
    mnSoubor->addAction(mnNovy);
    mnSoubor->addSeparator();
    mnSoubor->addActions({mnOtevrit, mnUlozit, mnUlozitJako});
    mnUpravy = bar->addMenu(QCoreApplication::translate("PictureEditorCommands", "Úpr&avy"));
    mnUpravy->setObjectName(QStringLiteral("mnUpravy"));
    mnUpravy->addAction(mnZpet);
    mnUpravy->addSeparator();
    mnUpravy->addActions({mnVyjmout, mnKopirovat, mnVlozit, mnVlozitDoVyberu});
    mnUpravy->addSeparator();
    mnUpravy->addAction(mnOriznout);
    mnObraz = bar->addMenu(QCoreApplication::translate("PictureEditorCommands", "&Obraz"));
    mnObraz->setObjectName(QStringLiteral("mnObraz"));
    mnObraz->addAction(mnUpravaBarev);
    mnObraz->addSeparator();
    mnObraz->addActions({mnNegativ, mnStupneSedi, mnCernobile, mnTrueColor});
    mnObraz->addSeparator();
    mnObraz->addAction(mnVymaz);
    mnNastroje = bar->addMenu(QCoreApplication::translate("PictureEditorCommands", "&Nástroje"));
    mnNastroje->setObjectName(QStringLiteral("mnNastroje"));
    mnNastroje->addAction(mnEfekty);
    mnNastroje->addSeparator();
    mnNastroje->addActions({mnRotace, mnVertikalni, mnHorizontalni});
    // A plain action placed straight on the menu bar rather than inside a menu; it starts hidden
    // and is only shown when the window makes it visible.
    bar->addAction(mnVlozDoMasky);
    mnVlozDoMasky->setVisible(false);

    // The tool bar stays where it is added: it cannot be dragged or floated, and its 20-pixel icon
    // size matches the pixmaps drawn() makes.
    toolBar = new QToolBar(window);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setIconSize(QSize(20, 20));
    // Only the three file buttons record their tool bar action in a slot field, so only their
    // visibility can be switched through these fields.
    btNovy = makeButton(toolBar, "btNovy", mnNovy,
                        QCoreApplication::translate("PictureEditorCommands", "Nový"), &slotNovy);
    btOtevrit = makeButton(toolBar, "btOtevrit", mnOtevrit,
                           QCoreApplication::translate("PictureEditorCommands", "Otevřít"), &slotOtevrit);
    btUlozit = makeButton(toolBar, "btUlozit", mnUlozit,
                          QCoreApplication::translate("PictureEditorCommands", "Uložit"), &slotUlozit);
    toolBar->addSeparator();
    btVyjmout = makeButton(toolBar, "btVyjmout", mnVyjmout,
                           QCoreApplication::translate("PictureEditorCommands", "Vyjmout"));
    btKopirovat = makeButton(toolBar, "btKopirovat", mnKopirovat,
                             QCoreApplication::translate("PictureEditorCommands", "Kopírovat"));
    btVlozit = makeButton(toolBar, "btVlozit", mnVlozit,
                          QCoreApplication::translate("PictureEditorCommands", "Vložit"));
    btZpet =
        makeButton(toolBar, "btZpet", mnZpet, QCoreApplication::translate("PictureEditorCommands", "Zpět"));
    toolBar->addSeparator();

    // The box is editable so any percentage can be typed, and NoInsert keeps typed values out of
    // the list. The first entry is the word Fit, the rest are bare numbers with the percent sign
    // shown by the label next to the box; setMinimumContentsLength(5) leaves room for five
    // characters.
    cbZoom = new QComboBox(toolBar);
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    cbZoom->setEditable(true);
    cbZoom->setInsertPolicy(QComboBox::NoInsert);
    cbZoom->addItems({QStringLiteral("Fit"), QStringLiteral("25"), QStringLiteral("33"), QStringLiteral("50"),
                      QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("300"),
                      QStringLiteral("400"), QStringLiteral("600"), QStringLiteral("1600")});
    cbZoom->setToolTip(QCoreApplication::translate("PictureEditorCommands", "Lupa"));
    cbZoom->setMinimumContentsLength(5);
    toolBar->addWidget(cbZoom);
    auto *lbPercent = new QLabel(QStringLiteral("%"), toolBar);
    lbPercent->setObjectName(QStringLiteral("lbZoom"));
    toolBar->addWidget(lbPercent);
    // The slider runs from 1 to 20000 with a page step of 25 and a tick every 1000. Nothing here
    // links it to the combo box, so keeping the two in step is left to the window.
    tbZoom = new QSlider(Qt::Horizontal, toolBar);
    tbZoom->setObjectName(QStringLiteral("tbZoom"));
    tbZoom->setRange(1, 20000);
    tbZoom->setPageStep(25);
    tbZoom->setTickInterval(1000);
    tbZoom->setTickPosition(QSlider::TicksBelow);
    tbZoom->setToolTip(QCoreApplication::translate("PictureEditorCommands", "Lupa"));
    tbZoom->setFixedWidth(150);
    toolBar->addWidget(tbZoom);
    toolBar->addSeparator();
    btEfekty = makeButton(toolBar, "btEfekty", mnEfekty,
                          QCoreApplication::translate("PictureEditorCommands", "Efekty"));
    btUpravaBarev = makeButton(toolBar, "btUpravaBarev", mnUpravaBarev,
                               QCoreApplication::translate("PictureEditorCommands", "Úprava barev"));
    toolBar->addSeparator();

    // Makes a checkable tool button that has no action: a click only toggles its checked state,
    // which the window reads or connects to. Each button is appended to tools, so that list keeps
    // tool bar order, the order the header lists.
    const auto tool = [this](const char *name, const QString &hint,
                             const std::function<void(QPainter &)> &draw) {
        auto *button = new QToolButton(toolBar);
        button->setObjectName(QLatin1String(name));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setToolTip(hint);
        button->setIcon(drawn(draw));
        toolBar->addWidget(button);
        tools << button;
        return button;
    };
    // One dashed pen, copied by value into the three selection-shape lambdas, draws their
    // outlines.
    const QPen dash(Qt::black, 1.5, Qt::DashLine);
    // A filled black arrow pointer drawn as a seven-point polygon.
    btObjekt =
        tool("btObjekt", QCoreApplication::translate("PictureEditorCommands", "Vybrat"), [](QPainter &p) {
            p.setBrush(Qt::black);
            p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(4, 17), QPointF(8, 13), QPointF(11, 19),
                                     QPointF(13, 18), QPointF(10, 12), QPointF(15, 12)}));
        });
    btVyber =
        tool("btVyber", QCoreApplication::translate("PictureEditorCommands", "Vybrat"), [dash](QPainter &p) {
            p.setPen(dash);
            p.drawRect(QRectF(2, 4, 16, 12));
        });
    btPolygon = tool(
        "btPolygon", QCoreApplication::translate("PictureEditorCommands", "Vybrat"), [dash](QPainter &p) {
            p.setPen(dash);
            p.drawPolygon(QPolygonF({QPointF(3, 16), QPointF(6, 3), QPointF(17, 6), QPointF(14, 17)}));
        });
    btElipsa =
        tool("btElipsa", QCoreApplication::translate("PictureEditorCommands", "Vybrat"), [dash](QPainter &p) {
            p.setPen(dash);
            p.drawEllipse(QRectF(2, 4, 16, 12));
        });
    btKouzelnaRuka =
        tool("btKouzelnaRuka", QCoreApplication::translate("PictureEditorCommands", "Kouzelná ruka"),
             [](QPainter &p) {
                 p.setPen(QPen(Qt::black, 2));
                 p.drawLine(QPointF(3, 17), QPointF(12, 8));
                 p.setPen(QPen(QColor(240, 180, 0), 2));
                 p.drawLine(QPointF(15, 2), QPointF(15, 8));
                 p.drawLine(QPointF(12, 5), QPointF(18, 5));
             });
    btText = tool("btText", QCoreApplication::translate("PictureEditorCommands", "Text"), [](QPainter &p) {
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(16);
        p.setFont(f);
        p.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("T"));
    });
    // A rounded palm with four fingers over it: i from 0 to 3 gives fingers at x 4, 7, 10 and 13
    // and tops at y 2, 3, 4 and 2, from 2 + i % 3.
    btRuka = tool("btRuka", QCoreApplication::translate("PictureEditorCommands", "Ruka"), [](QPainter &p) {
        p.setBrush(QColor(250, 220, 180));
        p.drawRoundedRect(QRectF(4, 8, 12, 10), 3, 3);
        for (int i = 0; i < 4; ++i)
            p.drawRoundedRect(QRectF(4 + i * 3, 2 + (i % 3), 3, 8), 1.5, 1.5);
    });
    btLupa = tool("btLupa", QCoreApplication::translate("PictureEditorCommands", "Lupa"), [](QPainter &p) {
        p.setPen(QPen(Qt::black, 2));
        p.drawEllipse(QRectF(2, 2, 11, 11));
        p.drawLine(QPointF(12, 12), QPointF(18, 18));
    });
    // Rectangle selection starts checked, matching the view's initial tool ToolRect. The buttons
    // are not grouped here, so checking one does not uncheck the others by itself.
    btVyber->setChecked(true);

    // The range 0 to 255 is one colour channel's range, and the start value 15 equals the view's
    // default wand tolerance.
    edTolerance = new QSpinBox(toolBar);
    edTolerance->setObjectName(QStringLiteral("edTolerance"));
    edTolerance->setRange(0, 255);
    edTolerance->setValue(15);
    edTolerance->setToolTip(
        QCoreApplication::translate("PictureEditorCommands", "Tolerance barvy pro kouzelnou ruku"));
    toolBar->addWidget(edTolerance);

    // An expanding empty widget takes all spare width, pushing the aspect checkbox to the right
    // end of the tool bar.
    auto *spacer = new QWidget(toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar->addWidget(spacer);
    cbPomer = new QCheckBox(QCoreApplication::translate("PictureEditorCommands", "Poměr stran"), toolBar);
    cbPomer->setObjectName(QStringLiteral("cbPomer"));
    toolBar->addWidget(cbPomer);
    // Attached only after all its widgets are in place; with no area given, the bar goes to the
    // window's top area.
    window->addToolBar(toolBar);

    // Owned by the window but placed in no menu bar; it appears only where the window pops it up.
    pmText = new QMenu(window);
    pmText->setObjectName(QStringLiteral("pmText"));
    mnPismo = pmText->addAction(QCoreApplication::translate("PictureEditorCommands", "Písmo"));
    mnPismo->setObjectName(QStringLiteral("mnPismo"));
    mnBarva = pmText->addAction(QCoreApplication::translate("PictureEditorCommands", "Barva"));
    mnBarva->setObjectName(QStringLiteral("mnBarva"));
    mnRoztahni = pmText->addAction(QCoreApplication::translate("PictureEditorCommands", "Roztáhni"));
    mnRoztahni->setObjectName(QStringLiteral("mnRoztahni"));
    // Checkable, so the entry can show an on or off state that the window sets and reads.
    mnRoztahni->setCheckable(true);
    pmText->addSeparator();
    mnOdstran = pmText->addAction(QCoreApplication::translate("PictureEditorCommands", "Odstraň"));
    mnOdstran->setObjectName(QStringLiteral("mnOdstran"));
}
