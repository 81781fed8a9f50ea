/*
 * Builds the paths of mask backgrounds as "<home>/masky/<id>" and finds one mask's background file
 * there. root, forMask and findBackground use Home::folder(), while the In variants take the home
 * folder as an argument. findBackgroundIn rejects names that are not plain, tries the exact
 * spelling, and then looks for a case-insensitive match among regular files that are not links.
 */
#include "MaskFolder.h"

#include "Home.h"

#include <QDir>
#include <QFileInfo>

namespace MaskFolder {

QString root()
{
    return rootIn(Home::folder());
}

QString forMask(int maskId)
{
    return forMaskIn(Home::folder(), maskId);
}

QString rootIn(const QString &home)
{
    // Separators are normalised and the path is cleaned before appending, so a home given with
    // backslashes or a trailing slash still yields one form.
    return QDir::cleanPath(QDir::fromNativeSeparators(home)) + QStringLiteral("/masky");
}

QString forMaskIn(const QString &home, int maskId)
{
    return rootIn(home) + QLatin1Char('/') + QString::number(maskId);
}

bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // The colon is refused along with both separators, so a drive-qualified name cannot point
        // outside the mask folder.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString findBackground(int maskId, const QString &podklad)
{
    return findBackgroundIn(Home::folder(), maskId, podklad);
}

QString findBackgroundIn(const QString &home, int maskId, const QString &podklad)
{
    if (!isPlainFileName(podklad))
        return {};
    const QDir dir(forMaskIn(home, maskId));
    const QString exact = dir.filePath(podklad);
    QFileInfo info(exact);
    // An exact match that is a link is not returned, and the listing below skips links too, so a
    // link is never returned.
    if (info.isFile() && !info.isSymLink())
        return exact;
    // The catalogue and the files on disk may spell the name in another case.
    const QStringList names = dir.entryList(QDir::Files | QDir::NoSymLinks);
    for (const QString &name : names) {
        if (name.compare(podklad, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    }
    return {};
}

} // namespace MaskFolder
