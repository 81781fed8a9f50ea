#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

// A picture centred and fitted into the widget (never enlarged), or a text in
// its place when there is no picture to show.
class PictureBox : public QWidget
{
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    // Replaces any picture by this text.
    void setPlaceholder(const QString &text);
    void clear();
    // Paints the whole box in this colour and frames the picture thinly, so that a
    // picture's own white edges stay visible; an invalid colour leaves the box unpainted.
    void setGround(const QColor &ground);
    QColor ground() const { return m_ground; }
    // Where the picture is drawn: centred, fitted into the box, never enlarged.
    QRect pictureRect() const;

    const QImage &image() const { return m_image; }
    QString placeholder() const { return m_placeholder; }

Q_SIGNALS:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QImage m_image;
    QString m_placeholder;
    QColor m_ground;
};
