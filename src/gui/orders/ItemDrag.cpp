/*
 * Packs order item ids, with the source window and order, into a private mime format for drags
 * between editors, and reads them back. It also decides whether an editor takes a drop: items from
 * another window, or a set of local files. encode and decode share one layout of three Latin-1
 * lines: window, order, then the ids separated by spaces.
 */
#include "ItemDrag.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>

namespace ItemDrag
{

QString mimeType()
{
    return QStringLiteral("application/x-pixlane-order-items");
}

QMimeData *encode(const Payload &payload)
{
    if (payload.items.isEmpty())
        return nullptr;
    QStringList ids;
    for (int id : payload.items)
        ids << QString::number(id);
    auto *data = new QMimeData;
    // With window 5, order 12 and items 3 and 7, the data is "5\n12\n3 7".
    data->setData(mimeType(),
                  (QString::number(payload.window) + QLatin1Char('\n') + QString::number(payload.order) +
                   QLatin1Char('\n') + ids.join(QLatin1Char(' ')))
                      .toLatin1());
    return data;
}

std::optional<Payload> decode(const QMimeData *data)
{
    const QList<QByteArray> lines = data->data(mimeType()).split('\n');
    // Anything other than exactly three lines is rejected, and that includes data that lacks this
    // format.
    if (lines.size() != 3)
        return std::nullopt;
    Payload payload;
    bool ok = false;
    payload.window = lines[0].toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    payload.order = lines[1].toInt(&ok);
    if (!ok)
        return std::nullopt;
    for (const QByteArray &id : lines[2].split(' ')) {
        // Empty pieces left by doubled or trailing spaces are skipped, but a single unreadable id
        // rejects the whole payload.
        if (id.isEmpty())
            continue;
        const int value = id.toInt(&ok);
        if (!ok)
            return std::nullopt;
        payload.items << value;
    }
    return payload;
}

QStringList localFiles(const QMimeData *data)
{
    QStringList paths;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        paths << QDir::toNativeSeparators(url.toLocalFile());
    }
    return paths;
}

bool acceptable(const QMimeData *data, quintptr window)
{
    // Data in this format never falls back to its URLs: a payload that is broken, empty or from
    // this same window is refused outright.
    if (data->hasFormat(mimeType())) {
        const std::optional<Payload> payload = decode(data);
        return payload && payload->window != window && !payload->items.isEmpty();
    }
    return data->hasUrls() && !localFiles(data).isEmpty();
}

} // namespace ItemDrag
