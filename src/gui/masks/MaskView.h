#pragma once

#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QTimer>
#include <QWidget>

// The composition as the mask window shows it: the whole picture fitted into the view,
// anchored at the top-left corner, with an animated selection frame around one window.
class MaskView : public QWidget
{
    Q_OBJECT
public:
    explicit MaskView(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }
    // The rectangle to frame, in picture pixels (edges included); an empty one removes the frame.
    void setMarked(const QRect &pictureRect);
    QRect marked() const { return m_marked; }
    bool frameRunning() const { return m_ants.isActive(); }
    int frameOffset() const { return m_offset; }

    // The size the picture is drawn at: fitted into the view, keeping its proportions.
    QSize displayedSize() const;
    // A picture rectangle in view coordinates.
    QRect toView(const QRect &pictureRect) const;

    QSize sizeHint() const override { return {640, 480}; }

Q_SIGNALS:
    void clicked(QPoint position);
    void doubleClicked(QPoint position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    double scale() const;

    QImage m_image;
    QPixmap m_scaled; // the fitted picture, made again only when the picture or the size changes
    QRect m_marked;
    QTimer m_ants;
    int m_offset = 0;
};
