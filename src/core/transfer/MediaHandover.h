#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <functional>
#include <system_error>

class TDM;
class TArchiv;

// Hand-over of confirmed orders on removable media: their packages are copied to
// the medium folder (the order is then marked -1, "Médium"), and once the
// laboratory's office has read the medium the orders are confirmed as sent. No
// widgets; messages go through the data module's interaction. Both steps hold the
// run lock, so a transfer run cannot send or mark the same orders meanwhile.
class MediaHandover
{
public:
    MediaHandover(TDM &dm, TArchiv &archiv);

    // "Kopírovat na médium". A refusal (an order already known to the laboratory,
    // not confirmed, no usable medium, another run busy) throws PixlaneError before
    // anything is copied. Otherwise every order in turn; one that fails is reported
    // and left unchanged, and the next is still tried. Returns the orders copied.
    QList<int> CopyToMedia(const QList<int> &orderIds);

    // "Potvrdit přenos na médium": every order must be on the medium (-1) and
    // confirmed, else PixlaneError and nothing changes; then each is marked sent.
    void ConfirmMedia(const QList<int> &orderIds);

    // The medium folder from the settings: an existing absolute folder, or
    // PixlaneError telling the user what to set or insert. It is never created.
    QString mediumFolder() const;

    // Flushes a written file or folder to the device; 0 or an errno value. Tests
    // replace it to watch the order of things or to make the device fail.
    using Flush = std::function<int(int fd, const QString &path)>;
    void setFlush(Flush flush) { m_flush = std::move(flush); }
    static int flushToDevice(int fd);

    static QString knownToServerText()
    {
        return QCoreApplication::translate(
            "MediaHandover", "Pokoušíte se zkopírovat zakázku, která se již přenášela přes Internet.");
    }
    static QString notOnMediumText()
    {
        return QCoreApplication::translate("MediaHandover",
                                           "Pokoušíte se potvrdit zakázku, která se nepřenášela na médiu.");
    }
    static QString copyFailedText()
    {
        return QCoreApplication::translate("MediaHandover",
                                           "Zakázku se nepodařilo zkopírovat ! Pravděpodobně plné médium.");
    }
    static QString noMediumText();
    static QString mediumNotAbsoluteText(const QString &folder);
    static QString mediumMissingText(const QString &folder);
    static QString packageMissingText(int orderId, const QString &folder);

private:
    // One order onto the checked medium; false when it was not copied (the reason shown).
    bool CopyOrderToMedia(int orderId, const QString &medium);
    void checkOrders(const QList<int> &orderIds, bool forCopy) const;
    std::error_code copyFile(const QString &from, const QString &to);
    std::error_code flushFolder(const QString &folder);

    TDM &m_dm;
    TArchiv &m_archiv;
    Flush m_flush;
};
