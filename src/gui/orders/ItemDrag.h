#pragma once

#include <QList>
#include <QStringList>

#include <optional>

class QMimeData;

// What a drag of order items carries between order editors, and which dropped
// things an editor can take.
namespace ItemDrag
{

struct Payload {
    quintptr window = 0; // the source window, so that a window never takes its own rows
    int order = 0;
    QList<int> items; // SouborIDs
};

QString mimeType();
// Null when there are no items to drag.
QMimeData *encode(const Payload &payload);
std::optional<Payload> decode(const QMimeData *data);
// The dropped local files as native paths; empty when anything dropped is not a local file.
QStringList localFiles(const QMimeData *data);
// Whether a window `window` takes the data: items of another window, or local files.
bool acceptable(const QMimeData *data, quintptr window);

} // namespace ItemDrag
