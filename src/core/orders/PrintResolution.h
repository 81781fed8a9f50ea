#pragma once

#include <QString>

// What the resolution light stands for, in the units of a print: the dots per inch a
// picture gets on its product, and the dots per inch of the work's minimum.
//
// The product's size is its work group's Sirka × Vyska, read as centimetres (the
// catalogue names its prints that way: 10×15). The print lies as the final output
// shows it: turned to the picture's orientation, and filled by the item's format
// (0 panorama: the picture's side along Vyska spans it and the other side follows the
// picture; 1 crop: the picture covers the print; 2 white borders: the picture fits
// inside it; any other value counts as crop).
struct PrintResolution {
    bool hasSize = false;    // false for a product without a print size (S or V of 0)
    double printWidthCm = 0; // the print's sides along the picture's width and height
    double printHeightCm = 0;
    int dpi = 0;             // the picture's effective resolution
    bool hasMinimum = false; // false when the work asks for nothing (Min_x = Min_y = 0)
    int minWidth = 0;        // the work's minimum laid like the picture (pixels)
    int minHeight = 0;
    int minimumDpi = 0; // the effective resolution of a picture exactly at the minimum
};

PrintResolution EffectiveResolution(int width, int height, int productWidth, int productHeight, int format,
                                    int minX, int minY);

// The light's tooltip: the effective resolution at the product's size in the item's
// format (formatName, empty when the work offers no choice of format), and the minimum
// it is judged against.
QString ResolutionToolTip(const PrintResolution &resolution, const QString &formatName);
