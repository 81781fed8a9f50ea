#pragma once

#include <QString>

// Where the masks' background files live: the home folder's "masky", one subfolder
// per mask named by its ID in decimal. The catalogue names each background file; such
// a name comes from a download, so it is used only when it is a plain file name.
namespace MaskFolder {

// The masks folder itself ("<home>/masky").
QString root();
// The folder of one mask ("<home>/masky/<id>").
QString forMask(int maskId);
// The same under a home folder given by the caller (a data module's own home).
QString rootIn(const QString &home);
QString forMaskIn(const QString &home, int maskId);
// True for a bare file name: not empty, no separators, not "." or "..", no control characters.
bool isPlainFileName(const QString &name);
// The background file of a mask, looked up without regard to letter case, or an empty
// string when the name is not plain or no such file exists.
QString findBackground(int maskId, const QString &podklad);
QString findBackgroundIn(const QString &home, int maskId, const QString &podklad);

} // namespace MaskFolder
