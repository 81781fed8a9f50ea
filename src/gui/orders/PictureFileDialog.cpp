#include "PictureFileDialog.h"

#include <QStringList>

QString PictureFileDialog::filter()
{
    struct Entry {
        const char *name;
        QStringList extensions;
    };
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
        filters << QLatin1String(e.name) + QStringLiteral(" (") + patterns(e.extensions) + QLatin1Char(')');
    }
    filters.prepend(QStringLiteral("All graphics (") + patterns(all) + QLatin1Char(')'));
    return filters.join(QStringLiteral(";;"));
}
