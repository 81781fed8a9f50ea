/*
 * Builds a three-page tab widget for the order editor: an empty page, the archive picture decoded
 * by a ThumbnailLoader, and the rendered output read back from a file in a temporary folder. A
 * picture request cancels any decoding in progress and starts a new one, whose result arrives
 * through the loader's loaded signal. An output request renders synchronously. A flag and a single
 * pending item id turn clicks that arrive during a render into a later render instead of a nested
 * one.
 */
#include "PreviewPages.h"

#include "DM.h"
#include "OutputRender.h"
#include "PictureBox.h"
#include "TArchiv.h"
#include "ThumbnailLoader.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QVBoxLayout>

namespace
{

// Placeholder shown when the archive gives no path for an item's picture.
QString kPictureFileMissing()
{
    return QCoreApplication::translate("PreviewPages", "Soubor snímku v archivu chybí");
}
// Placeholder shown when the loader delivers a null image.
QString kPictureUnreadable()
{
    return QCoreApplication::translate("PreviewPages", "Snímek nelze načíst");
}

// Sets a flag for a scope and puts the old value back on every way out.
struct Raised {
    explicit Raised(bool &flag) : flag(flag) { flag = true; }
    ~Raised() { flag = false; }
    Raised(const Raised &) = delete;
    Raised &operator=(const Raised &) = delete;
    // A reference, so the flag must outlive the guard.
    bool &flag;
};

} // namespace

PreviewPages::PreviewPages(TDM &dm, TArchiv &archiv, QWidget *parent)
    : QTabWidget(parent), m_dm(dm), m_archiv(archiv)
{
    setObjectName(QStringLiteral("PCPreview"));
    // Page captions are read whole: the editor's left column widens for them instead.
    setElideMode(Qt::ElideNone);
    // Without scroll buttons each caption also takes its full width.
    setUsesScrollButtons(false);
    // Owned through the parent. Decoded pictures come back only through its loaded signal.
    m_pictureLoader = new ThumbnailLoader(this);

    m_tsBezNahledu = new QWidget;
    m_tsBezNahledu->setObjectName(QStringLiteral("tsBezNahledu"));
    addTab(m_tsBezNahledu, tr("Bez náhledu"));
    // Each image page is a picture box that takes all spare height, with a thin, textless progress
    // bar below it. The new widgets are handed back through the reference parameters.
    auto makeImagePage = [](const char *pageName, const char *imageName, const char *barName,
                            PictureBox *&image, QProgressBar *&bar) {
        auto *page = new QWidget;
        page->setObjectName(QLatin1String(pageName));
        auto *l = new QVBoxLayout(page);
        l->setContentsMargins(2, 2, 2, 2);
        image = new PictureBox;
        image->setObjectName(QLatin1String(imageName));
        bar = new QProgressBar;
        bar->setObjectName(QLatin1String(barName));
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        bar->setMaximumHeight(8);
        l->addWidget(image, 1);
        l->addWidget(bar);
        return page;
    };
    m_tsNahled = makeImagePage("tsNahled", "Image", "PBNahled", m_image, m_pbNahled);
    m_tsVystup = makeImagePage("tsVystup", "ImageOut", "PBVystup", m_imageOut, m_pbVystup);
    // White borders of the output must not vanish into a white page.
    m_imageOut->setGround(QColor(0x80, 0x80, 0x80));
    addTab(m_tsNahled, tr("Náhled"));
    addTab(m_tsVystup, tr("Finální výstup"));

    // The row number sent with each result is ignored: showPicture only ever requests one picture,
    // as row 0.
    connect(m_pictureLoader, &ThumbnailLoader::loaded, this, [this](int, const QImage &image) {
        if (image.isNull())
            m_image->setPlaceholder(kPictureUnreadable());
        else
            m_image->setImage(image);
        // The bar under the picture goes back to 0 once the picture is in.
        m_pbNahled->setValue(100);
        m_pbNahled->setValue(0);
    });
    connect(m_image, &PictureBox::doubleClicked, this, &PreviewPages::pictureDoubleClicked);
    connect(m_imageOut, &PictureBox::doubleClicked, this, &PreviewPages::pictureDoubleClicked);
}

PreviewPages::Page PreviewPages::page() const
{
    // While the whole widget is hidden no page counts as shown, even though a tab is still
    // current.
    if (isHidden())
        return PageNone;
    const QWidget *current = currentWidget();
    if (current == m_tsNahled)
        return PagePicture;
    if (current == m_tsVystup)
        return PageOutput;
    return PageNone;
}

void PreviewPages::removeOutputPage()
{
    // removeTab does not delete the page. Hiding it keeps it off screen, and from then on indexOf
    // gives -1 for it.
    removeTab(indexOf(m_tsVystup));
    m_tsVystup->hide();
}

void PreviewPages::disablePicturePages()
{
    setTabEnabled(indexOf(m_tsNahled), false);
    // Checked because hobby orders have the output page removed, and indexOf then gives -1.
    if (indexOf(m_tsVystup) >= 0)
        setTabEnabled(indexOf(m_tsVystup), false);
}

void PreviewPages::clearPictures()
{
    m_pictureLoader->cancel();
    m_image->clear();
    m_imageOut->clear();
}

void PreviewPages::cancel()
{
    m_pictureLoader->cancel();
}

QString PreviewPages::outputFile() const
{
    // The name is the same for every item, so each rendering replaces the previous file in the
    // temporary folder.
    return m_outputDir.filePath(OutputFileName);
}

void PreviewPages::showPicture(const EditorData::Item &item)
{
    const QString path = m_archiv.GetArchiveFile(item.archiveId);
    // Any decoding of an earlier item is stopped first, so its result cannot land on this item's
    // page.
    m_pictureLoader->cancel();
    m_pbNahled->setValue(0);
    // An empty path means the archive has no file for the item. The placeholder is shown and
    // nothing is decoded.
    if (path.isEmpty()) {
        m_image->setPlaceholder(kPictureFileMissing());
        return;
    }
    m_image->clear();
    // Decoded at the size it is shown at, away from the window thread.
    const QSize box = m_image->size().expandedTo(QSize(320, 320));
    // The item's stored width and height travel with the path as the picture's known size.
    m_pictureLoader->start({{0, path, QSize(item.width, item.height)}}, box);
}

void PreviewPages::showOutput(const EditorData::Item &item,
                              const std::function<const EditorData::Item *(int)> &itemById)
{
    // A call that arrives while a render is running only records the item. A later such call
    // overwrites an earlier one, so only the last item chosen meanwhile is rendered.
    if (m_rendering) {
        m_pendingOutput = item.id;
        return;
    }
    const Raised rendering(m_rendering);
    renderOutputOf(item);
    // Zero means nothing is pending. Each pending id is looked up again, because the item may be
    // gone by then. It is skipped when it is, or when the user has left the output page meanwhile.
    while (m_pendingOutput != 0) {
        const int next = m_pendingOutput;
        m_pendingOutput = 0;
        if (const EditorData::Item *pending = itemById(next); pending && page() == PageOutput)
            renderOutputOf(*pending);
    }
}

void PreviewPages::renderOutputOf(const EditorData::Item &item)
{
    const QString out = outputFile();
    // Nothing of an earlier item may stay on screen, whatever happens below.
    QFile::remove(out);
    m_imageOut->clear();
    m_pbVystup->setValue(0);
    // Renders synchronously into out. Success is judged only afterwards, by the file existing and
    // decoding to a non-null image.
    RenderOutput(m_dm, m_archiv, item.archiveId, item.work, item.format(), out);
    const QImage image = QFileInfo::exists(out) ? QImage(out) : QImage();
    if (image.isNull())
        m_imageOut->setPlaceholder(EditorData::missingWorkText());
    else
        m_imageOut->setImage(image);
    // The bar is left full here, unlike the picture page's bar, which is reset to 0.
    m_pbVystup->setValue(100);
}
