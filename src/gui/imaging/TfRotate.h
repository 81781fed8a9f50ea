#pragma once

#include <QDialog>
#include <QImage>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

// "Rotace": a right-angle rotation chosen with a live preview. Each choice rotates the
// picture handed in afresh (counter-clockwise), never the preview already rotated.
class TfRotate : public QDialog
{
    Q_OBJECT
public:
    explicit TfRotate(QWidget *parent = nullptr);

    // The picture to preview, scaled to the preview's width. Resets the angle to 0 and
    // the antialiasing box, as every opening does.
    void setPicture(const QImage &picture);
    // 0, 90, 180 or 270.
    int angle() const;
    void setAngleIndex(int index);
    bool antialiasing() const;
    // What the preview shows now.
    const QImage &preview() const { return m_shown; }

    // Shows the dialog modally for the picture; true on OK, with the choice.
    static bool ask(QWidget *parent, const QImage &picture, int *angle, bool *antialiasing);

private:
    void showRotated();

    QImage m_snapshot;
    QImage m_shown;
    QLabel *m_view = nullptr;
    QButtonGroup *m_angles = nullptr;
    QCheckBox *m_antialiasing = nullptr;
};
