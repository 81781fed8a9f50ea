/*
 * Opens one or more existing picture files through Qt's own widget file dialog, with a fixed-size
 * preview of the file under the cursor and the last accepted folder remembered in settings. Moving
 * the cursor calls showPreview, which either clears the preview or starts a single ThumbnailLoader
 * job; the loader's loaded signal fills the preview and emits previewUpdated. done cancels any
 * pending decode and, on acceptance, stores the folder, which startFolder reads back at the next
 * construction.
 */
#include "PictureFileDialog.h"

#include "PictureBox.h"
#include "ThumbnailLoader.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QSettings>
#include <QStandardPaths>

namespace
{

// Together with kFolderKey this forms the settings key "PictureFileDialog/LastFolder".
const QString kGroup = QStringLiteral("PictureFileDialog");
const QString kFolderKey = QStringLiteral("LastFolder");
// Serves both as the preview widget's fixed size and as the size asked of the loader, so
// thumbnails arrive at display size.
constexpr QSize PreviewSize(220, 220);

// Fixed organisation and application names, so every dialog reads and writes the same store
// whatever names the running application has set.
QSettings settings()
{
    return QSettings(QStringLiteral("ORVANE"), QStringLiteral("Pixlane"));
}

} // namespace

// startFolder() runs in the initializer list, so the first directory shown is already the
// remembered one.
PictureFileDialog::PictureFileDialog(QWidget *parent, const QString &caption, const QString &filter)
    : QFileDialog(parent, caption, startFolder(), filter), m_preview(new PictureBox(this)),
      m_loader(new ThumbnailLoader(this))
{
    setObjectName(QStringLiteral("PictureFileDialog"));
    // Qt's own widget dialog has a grid layout to put the preview into; a native dialog would
    // offer none.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);

    m_preview->setObjectName(QStringLiteral("imPreview"));
    m_preview->setFixedSize(PreviewSize);
    // The preview becomes a new rightmost column spanning every existing row, top aligned; without
    // a grid layout it is simply not shown.
    if (auto *grid = qobject_cast<QGridLayout *>(layout()))
        grid->addWidget(m_preview, 0, grid->columnCount(), grid->rowCount(), 1, Qt::AlignTop);

    connect(this, &QFileDialog::currentChanged, this, &PictureFileDialog::showPreview);
    // The job id is ignored, as showPreview only ever starts job 0. A null image means decoding
    // failed, so the preview is cleared and an empty path is reported.
    connect(m_loader, &ThumbnailLoader::loaded, this, [this](int, const QImage &image) {
        if (image.isNull()) {
            m_preview->clear();
            m_previewed.clear();
        } else {
            m_preview->setImage(image);
            m_previewed = m_asked;
        }
        Q_EMIT previewUpdated(m_previewed);
    });
}

PictureFileDialog::~PictureFileDialog() = default;

QString PictureFileDialog::openFilter()
{
    struct Entry {
        const char *name;
        QStringList extensions;
    };
    const Entry entries[] = {
        {"TIFF Bitmap (TIF;TIFF)", {"tif", "tiff"}},
        {"CompuServe Bitmap (GIF)", {"gif"}},
        {"JPEG Bitmap (JPG;JPEG;JPE)", {"jpg", "jpeg", "jpe"}},
        // Phone pictures: the archive takes them as JPEGs.
        {"HEIF Image (HEIC;HEIF)", {"heic", "heif"}},
        {"PaintBrush (PCX)", {"pcx"}},
        {"Windows Bitmap (BMP;DIB;RLE)", {"bmp", "dib", "rle"}},
        {"Windows Icon (ICO)", {"ico"}},
        {"Windows Cursor (CUR)", {"cur"}},
        {"Portable Network Graphics (PNG)", {"png"}},
        {"Windows Metafile (WMF)", {"wmf"}},
        {"Enhanced Windows Metafile (EMF)", {"emf"}},
        {"Targa Bitmap (TGA;TARGA;VDA;ICB;VST;PIX)", {"tga", "targa", "vda", "icb", "vst", "pix"}},
        {"Video for Windows (AVI)", {"avi"}},
    };
    // Both spellings: file names here are case-sensitive, camera files are often upper case.
    auto patterns = [](const QStringList &extensions) {
        QStringList list;
        for (const QString &e : extensions)
            list << QStringLiteral("*.") + e << QStringLiteral("*.") + e.toUpper();
        return list.join(QLatin1Char(' '));
    };
    QStringList all;
    QStringList filters;
    for (const Entry &e : entries) {
        all << e.extensions;
        filters << QLatin1String(e.name) + QStringLiteral(" (") + patterns(e.extensions) + QLatin1Char(')');
    }
    // Prepended, so the combined filter of every extension comes first and is the default; ";;"
    // separates filters as QFileDialog expects.
    filters.prepend(QStringLiteral("All graphics (") + patterns(all) + QLatin1Char(')'));
    return filters.join(QStringLiteral(";;"));
}

QString PictureFileDialog::startFolder()
{
    QSettings s = settings();
    const QString last = s.value(kGroup + QLatin1Char('/') + kFolderKey).toString();
    // Falls back from the remembered folder to the pictures location and finally the home folder,
    // skipping any that is empty or no longer a directory.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

void PictureFileDialog::rememberFolder(const QString &folder)
{
    QSettings s = settings();
    s.setValue(kGroup + QLatin1Char('/') + kFolderKey, QDir(folder).absolutePath());
}

QStringList PictureFileDialog::getOpenFileNames(QWidget *parent, const QString &caption, const QString &filter)
{
    PictureFileDialog dialog(parent, caption, filter);
    // A cancelled dialog yields an empty list.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    QStringList files = dialog.selectedFiles();
    for (QString &file : files)
        file = QDir::toNativeSeparators(file);
    return files;
}

void PictureFileDialog::done(int result)
{
    if (result == QDialog::Accepted)
        rememberFolder(directory().absolutePath());
    // Cancelled before the base closes the dialog, so no decoded preview arrives afterwards.
    m_loader->cancel();
    QFileDialog::done(result);
}

void PictureFileDialog::showPreview(const QString &path)
{
    // Folders and empty paths leave m_asked empty.
    m_asked = QFileInfo(path).isFile() ? path : QString();
    if (m_asked.isEmpty()) {
        // A folder or nothing under the cursor: nothing to decode.
        m_loader->cancel();
        m_preview->clear();
        m_previewed.clear();
        Q_EMIT previewUpdated(QString());
        return;
    }
    m_loader->start({ThumbnailLoader::Job{0, m_asked, {}}}, PreviewSize);
}
