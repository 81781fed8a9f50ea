#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointer>
#include <QRect>

#include <functional>

class QLineEdit;

// A line of text laid over the picture, in picture pixels. It stays an object of its
// own until the picture is saved, when it is drawn into the pixels.
struct TextObject {
    QRect box;
    QString text;
    QFont font;      // family and style; the size comes from pixelHeight
    int pixelHeight; // 0: the text is stretched to fill its box
    QColor colour;
};

// The picture editor's view: the picture centred on a white ground with a chessboard
// behind it, zoomed and scrolled, with the selection, the text objects and the tools
// that make them. It knows nothing of files or commands; the window reads what the user
// selected and placed and tells the view what to show.
class PictureCanvas : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum Tool {
        ToolNone,
        ToolObject,
        ToolRect,
        ToolPolygon,
        ToolEllipse,
        ToolWand,
        ToolText,
        ToolHand,
        ToolZoom
    };

    explicit PictureCanvas(QWidget *parent = nullptr);
    ~PictureCanvas() override;

    // A new picture keeps the selection only where it still lies on the picture.
    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }

    // Zoom in percent. Fitting never enlarges past the window and never zooms above 100 %.
    double zoom() const { return m_zoom; }
    void setZoom(double percent);
    void fit();
    double fitZoom() const;

    void setTool(Tool tool);
    Tool tool() const { return m_tool; }
    // The colour distance (per channel, 0-255) the magic wand still takes as the same colour.
    void setWandTolerance(int tolerance) { m_tolerance = tolerance; }
    int wandTolerance() const { return m_tolerance; }

    // The selection in picture pixels; an empty path: nothing selected.
    bool hasSelection() const { return !m_selection.isEmpty(); }
    const QPainterPath &selection() const { return m_selection; }
    // The bounding rectangle of the selection on the picture.
    QRect selectionRect() const;
    bool selectionIsRectangle() const { return m_selectionIsRect; }
    void setSelectionRect(const QRect &rect);
    void setSelectionPath(const QPainterPath &path);
    void clearSelection();
    // Areas of similar colour connected to the point (4-neighbourhood), as a magic wand click does.
    void selectByWand(QPoint at);
    // With every tool button up the selection is not drawn.
    void setSelectionShown(bool shown);
    // Every rectangle the user drags goes through this first (the aspect-ratio lock).
    std::function<QRect(const QRect &)> rectangleRule;

    // Text objects.
    const QList<TextObject> &textObjects() const { return m_objects; }
    int addTextObject(const TextObject &object);
    void setTextObject(int index, const TextObject &object);
    void removeTextObject(int index);
    void clearTextObjects();
    QList<int> selectedObjects() const { return m_selectedObjects; }
    void selectObject(int index, bool add = false);
    // The template new text objects are made from (font, pixel height, colour).
    TextObject newObjectTemplate;
    // Draws the objects into a picture (the same way the view shows them).
    static void drawTextObjects(QImage &image, const QList<TextObject> &objects);
    // Starts typing the text of object `index` in place.
    void editTextObject(int index);

    // Whether the right mouse button opens the text-object menu.
    void setPopupEnabled(bool on) { m_popupEnabled = on; }
    bool popupEnabled() const { return m_popupEnabled; }

    QPointF toPicture(QPointF viewPoint) const;
    QPointF toView(QPointF picturePoint) const;
    QRect pictureArea() const;

Q_SIGNALS:
    void zoomChanged(double percent);
    void selectionChanged();
    // A text object was placed, moved, resized or typed into.
    void objectsChanged();
    void objectSelectionChanged();
    void popupRequested(const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollBars();
    void zoomAround(double percent, QPointF viewPoint);
    void updateCursor();
    QPixmap scaledPicture();
    int objectAt(QPointF picturePoint) const;
    void finishEditing();
    void finishDrag(QPointF end);
    QRect dragRect(QPointF a, QPointF b) const;

    QImage m_image;
    QPixmap m_scaled;
    double m_scaledZoom = 0;
    double m_zoom = 100;
    Tool m_tool = ToolRect;
    int m_tolerance = 15;

    QPainterPath m_selection;
    bool m_selectionIsRect = false;
    bool m_selectionShown = true;
    QList<QPointF> m_polygon;

    QList<TextObject> m_objects;
    QList<int> m_selectedObjects;
    QPointer<QLineEdit> m_editor;
    int m_editing = -1;

    bool m_popupEnabled = false;
    bool m_dragging = false;
    QPointF m_dragStart, m_dragNow;
    QPoint m_handStart;
    QPoint m_scrollStart;
    QRect m_objectStart;
    bool m_resizing = false;
};
