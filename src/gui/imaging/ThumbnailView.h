#pragma once

#include <QImage>
#include <QListWidget>

// The thumbnail page of the order editor: one cell per item, the picture in the
// cell's upper part and its caption in a 16-pixel band below it; the selected
// cell has a red frame. Cells whose picture has not arrived yet, or never will,
// say so instead of showing a picture.
class ThumbnailView : public QListWidget
{
    Q_OBJECT
public:
    enum Role { ImageRole = Qt::UserRole + 1, StateRole };
    enum State { Loading, Loaded, Missing };

    // The cell; its lowest 16 pixels hold the caption.
    static constexpr int CellWidth = 136;
    static constexpr int CellHeight = 136;
    static constexpr int CaptionBand = 16;
    static QSize pictureArea() { return {CellWidth - 8, CellHeight - CaptionBand - 4}; }

    explicit ThumbnailView(QWidget *parent = nullptr);

    QListWidgetItem *addThumbnail(const QString &caption, int itemId);
    // A null image marks the cell as having no picture.
    void setThumbnail(int index, const QImage &image);
    int loadedCount() const;

    static QString missingText();

Q_SIGNALS:
    // Enter on the page: the preview command.
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
