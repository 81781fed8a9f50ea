#pragma once

#include <QDialog>
#include <QImage>

class QCheckBox;
class QLabel;
class QProgressBar;
class QScrollArea;

// "Náhled na obrázek": one picture file, fitted to the window or at 100 %.
// Created once and reused; stays above the other windows and remembers its placement.
class TPreviewF : public QDialog
{
    Q_OBJECT
public:
    explicit TPreviewF(QWidget *parent = nullptr);
    ~TPreviewF() override;

    // Shows the window (not modal) with this picture, fitted; an open window gets
    // the new picture. Throws PixlaneError when the file cannot be read.
    void ShowPreview(const QString &fileName);

    bool actualSize() const;
    void setActualSize(bool on);
    const QImage &picture() const { return m_picture; }
    // The size the picture is drawn at right now.
    QSize shownSize() const;

protected:
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateView();

    QScrollArea *m_image;
    QLabel *m_canvas;
    QCheckBox *m_cbZoom;
    QProgressBar *m_bar;
    QImage m_picture;
};
