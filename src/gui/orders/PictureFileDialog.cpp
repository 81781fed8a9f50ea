/*
 * Builds a non-native open dialog for picking several existing pictures, with a fixed-size preview
 * label placed in the dialog's grid that follows the file under the cursor. Static helpers supply
 * the filter string, pick the start folder and read and write the last used folder in user
 * settings. choose ties them together: it starts in the stored folder, runs the dialog modally
 * and, on acceptance, stores the folder of the first chosen file.
 */
#include "PictureFileDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace
{

// The settings key is this group and the folder key joined with a slash; lastFolder reads it and
// rememberFolder writes it.
const QString kSettingsGroup = QStringLiteral("TFZakazka");
const QString kFolderKey = QStringLiteral("PictureFolder");
// Side of the square preview label in pixels. Pictures are fitted into a square 4 pixels smaller.
constexpr int kPreviewSide = 200;

} // namespace

PictureFileDialog::PictureFileDialog(QWidget *parent, const QString &filter, const QString &folder)
    : QFileDialog(parent, QString(), folder, filter)
{
    setObjectName(QStringLiteral("PictureFileDialog"));
    // The platform dialog has no room for a preview.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);

    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("lbPreview"));
    m_preview->setFixedSize(kPreviewSide, kPreviewSide);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);
    // The label is placed only when the dialog's layout is a QGridLayout. It takes a new column to
    // the right of all existing ones and spans every row.
    if (auto *grid = qobject_cast<QGridLayout *>(layout()))
        grid->addWidget(m_preview, 0, grid->columnCount(), grid->rowCount(), 1, Qt::AlignTop);
    // currentChanged fires as the highlighted entry changes, so the preview follows the cursor
    // rather than the accepted selection.
    connect(this, &QFileDialog::currentChanged, this, &PictureFileDialog::showPreview);
}

void PictureFileDialog::showPreview(const QString &path)
{
    // Cleared first, so a folder, an empty path or an unreadable file leaves the label blank
    // instead of showing the previous picture.
    m_preview->clear();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Decoded at the preview's size where the format allows it (JPEG does), so large pictures stay quick.
    if (size.isValid())
        reader.setScaledSize(
            size.scaled(QSize(kPreviewSide - 4, kPreviewSide - 4), Qt::KeepAspectRatio).boundedTo(size));
    const QImage image = reader.read();
    if (image.isNull())
        return;
    // Scaled again because a format that ignores the scaled size comes back at full size. The
    // bound to the image's own size keeps a 100x80 picture at 100x80 instead of enlarging it.
    m_preview->setPixmap(
        QPixmap::fromImage(image.scaled(QSize(kPreviewSide - 4, kPreviewSide - 4).boundedTo(image.size()),
                                        Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

QString PictureFileDialog::filter()
{
    struct Entry {
        const char *name;
        QStringList extensions;
    };
    // Each entry becomes one filter line, in this order, after the leading all-graphics line.
    const Entry entries[] = {
        {"TIFF Bitmap (TIF;TIFF)", {"tif", "tiff"}},
        {"CompuServe Bitmap (GIF)", {"gif"}},
        {"JPEG Bitmap (JPG;JPEG;JPE)", {"jpg", "jpeg", "jpe"}},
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
        // For example "PaintBrush (PCX) (*.pcx *.PCX)". Meanwhile the all-graphics line collects
        // every extension of every entry.
        filters << QLatin1String(e.name) + QStringLiteral(" (") + patterns(e.extensions) + QLatin1Char(')');
    }
    filters.prepend(QStringLiteral("All graphics (") + patterns(all) + QLatin1Char(')'));
    // Double semicolons separate the filters in the single string QFileDialog takes.
    return filters.join(QStringLiteral(";;"));
}

QString PictureFileDialog::startFolder(const QString &lastUsed)
{
    // The stored folder is used only while it is still an existing directory. An empty or vanished
    // one falls through to the Pictures location, then to the home folder.
    if (!lastUsed.isEmpty() && QFileInfo(lastUsed).isDir())
        return lastUsed;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

QString PictureFileDialog::lastFolder()
{
    QSettings settings(QStringLiteral("ORVANE"), QStringLiteral("Pixlane"));
    return settings.value(kSettingsGroup + QLatin1Char('/') + kFolderKey).toString();
}

void PictureFileDialog::rememberFolder(const QString &folder)
{
    QSettings settings(QStringLiteral("ORVANE"), QStringLiteral("Pixlane"));
    settings.setValue(kSettingsGroup + QLatin1Char('/') + kFolderKey, folder);
}

QStringList PictureFileDialog::choose(QWidget *parent, const QString &filter)
{
    // The dialog lives on the stack, and exec blocks until it is closed.
    PictureFileDialog dialog(parent, filter, startFolder(lastFolder()));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    // Only the first file's folder is stored. An accepted dialog with no files stores nothing.
    if (!files.isEmpty())
        rememberFolder(QFileInfo(files.first()).absolutePath());
    return files;
}
