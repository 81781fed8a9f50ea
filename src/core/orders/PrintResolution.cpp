#include "PrintResolution.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{

constexpr double CmPerInch = 2.54;

// Dots per inch of a width × height picture on a print of printW × printH inches
// (sides already laid alike), filled the way the format says.
double dotsPerInch(double width, double height, double printW, double printH, bool vAlongWidth, int format)
{
    switch (format) {
    case 0: // panorama: the side along the product's Vyska spans it
        return vAlongWidth ? width / printW : height / printH;
    case 2: // white borders: the whole picture inside the print
        return std::max(width / printW, height / printH);
    default: // crop: the picture covers the print
        return std::min(width / printW, height / printH);
    }
}

} // namespace

PrintResolution EffectiveResolution(int width, int height, int productWidth, int productHeight, int format,
                                    int minX, int minY)
{
    PrintResolution r;
    if (minX > 0 || minY > 0) {
        r.hasMinimum = true;
        // The check ignores orientation: the minimum is laid like the picture.
        const int shorter = std::min(minX, minY), longer = std::max(minX, minY);
        r.minWidth = width >= height ? longer : shorter;
        r.minHeight = width >= height ? shorter : longer;
    }
    if (productWidth <= 0 || productHeight <= 0 || width <= 0 || height <= 0)
        return r;
    r.hasSize = true;
    // As the final output lays it: Vyska across and Sirka down, turned when the
    // picture lies the other way.
    const bool turned =
        (productHeight < productWidth && width > height) || (productHeight > productWidth && width < height);
    r.printWidthCm = turned ? productWidth : productHeight;
    r.printHeightCm = turned ? productHeight : productWidth;
    const double printW = r.printWidthCm / CmPerInch, printH = r.printHeightCm / CmPerInch;
    const bool vAlongWidth = !turned;
    r.dpi = int(std::lround(dotsPerInch(width, height, printW, printH, vAlongWidth, format)));
    if (r.hasMinimum)
        r.minimumDpi =
            int(std::lround(dotsPerInch(r.minWidth, r.minHeight, printW, printH, vAlongWidth, format)));
    return r;
}

QString ResolutionToolTip(const PrintResolution &r, const QString &formatName)
{
    const QLocale locale;
    QStringList lines;
    if (r.hasSize) {
        const QString size =
            QCoreApplication::translate("PrintResolution", "%1 × %2 cm")
                .arg(locale.toString(r.printWidthCm, 'g', 4), locale.toString(r.printHeightCm, 'g', 4));
        lines << (formatName.isEmpty()
                      ? QCoreApplication::translate("PrintResolution",
                                                    "Efektivní rozlišení: %1 dpi při tisku %2")
                            .arg(r.dpi)
                            .arg(size)
                      : QCoreApplication::translate("PrintResolution",
                                                    "Efektivní rozlišení: %1 dpi při tisku %2 (%3)")
                            .arg(r.dpi)
                            .arg(size, formatName));
    } else {
        lines << QCoreApplication::translate("PrintResolution", "Produkt nemá rozměr tisku.");
    }
    if (!r.hasMinimum) {
        lines << QCoreApplication::translate("PrintResolution", "Práce nepožaduje žádné nejmenší rozlišení.");
    } else if (r.hasSize) {
        lines << QCoreApplication::translate("PrintResolution", "Požadováno nejméně: %1 dpi (%2 × %3 px)")
                     .arg(r.minimumDpi)
                     .arg(r.minWidth)
                     .arg(r.minHeight);
    } else {
        lines << QCoreApplication::translate("PrintResolution", "Požadováno nejméně: %1 × %2 px")
                     .arg(r.minWidth)
                     .arg(r.minHeight);
    }
    return lines.join(QLatin1Char('\n'));
}
