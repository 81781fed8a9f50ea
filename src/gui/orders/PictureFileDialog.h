#pragma once

#include <QString>

// The picture file types the order editor offers in its open dialog.
class PictureFileDialog
{
public:
    // The dialog's filter list: all graphics first, then each type.
    static QString filter();
};
