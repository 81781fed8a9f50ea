#pragma once

#include "OrderEditorData.h"

#include <QTabWidget>
#include <QTemporaryDir>

#include <functional>

class PictureBox;
class QProgressBar;
class TArchiv;
class TDM;
class ThumbnailLoader;

// The order editor's preview pages: "Bez náhledu", "Náhled" (the archive picture,
// decoded away from the window thread) and "Finální výstup" (the item rendered for
// its work and format).
class PreviewPages : public QTabWidget
{
    Q_OBJECT
public:
    enum Page { PageNone, PagePicture, PageOutput };

    PreviewPages(TDM &dm, TArchiv &archiv, QWidget *parent = nullptr);

    // The page showing; PageNone also while the whole area is hidden.
    Page page() const;
    // Hobby products have no output to show.
    void removeOutputPage();
    // A sent order has no pictures left to show.
    void disablePicturePages();
    void showPicture(const EditorData::Item &item);
    // Renders the item's output. The progress window lets clicks through while a picture
    // renders: an item chosen meanwhile is rendered once the current one is done, never
    // inside it, looked up again by its SouborID.
    void showOutput(const EditorData::Item &item,
                    const std::function<const EditorData::Item *(int)> &itemById);
    // Both pictures gone and any decoding stopped.
    void clearPictures();
    void cancel();
    // The output preview file; exists only after a rendering.
    QString outputFile() const;

Q_SIGNALS:
    void pictureDoubleClicked();

private:
    void renderOutputOf(const EditorData::Item &item);

    TDM &m_dm;
    TArchiv &m_archiv;
    QTemporaryDir m_outputDir;
    ThumbnailLoader *m_pictureLoader = nullptr;
    bool m_rendering = false;
    int m_pendingOutput = 0; // SouborID chosen while another output was rendering

    QWidget *m_tsBezNahledu = nullptr;
    QWidget *m_tsNahled = nullptr;
    QWidget *m_tsVystup = nullptr;
    PictureBox *m_image = nullptr;
    PictureBox *m_imageOut = nullptr;
    QProgressBar *m_pbNahled = nullptr;
    QProgressBar *m_pbVystup = nullptr;
};
