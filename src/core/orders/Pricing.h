#pragma once

#include "Money.h"

#include <QLocale>
#include <QString>

// Helpers of the order editor around prices and picture quality that need no
// database: the resolution check, the money pattern of the master setting
// FORMATMENY and the caption of the CD check box.

// True when the picture is smaller than the work's minimum. Orientation does
// not matter (shorter side against shorter minimum, longer against longer); a
// side equal to its minimum passes; a minimum of 0 (NULL) on both sides lets
// every picture pass.
bool PictureTooSmall(int width, int height, int minX, int minY);

// The warning shown when a picture that is too small is added.
QString ResolutionWarningText();

// Applies a FORMATMENY pattern to one amount. The patterns were written for the
// Delphi Format routine with a single currency argument, so that is what is
// understood: %[0:][-][width][.precision]type with the types f, n (thousands
// separators), m (the locale's currency), e, g and s (the plain number), and %%.
// Separators and the currency come from the locale. An empty pattern gives an
// empty text; a pattern the routine would reject gives the amount with two decimals.
QString FormatMoneyPattern(const QString &pattern, Money amount, const QLocale &locale = QLocale());

// "Vypálení na CD" + " (" + the CD charge in the FORMATMENY pattern + ")".
QString CDCheckBoxCaption(const QString &caption, const QString &pattern, Money cdPrice,
                          const QLocale &locale = QLocale());
