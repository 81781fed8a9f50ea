#pragma once

#include <QByteArray>
#include <QString>

class TDM;
class TArchiv;

// The folder handed to the laboratory: order.xml and one copy of each item's
// picture, named "o" + item number + extension.
class OrderPackage
{
public:
    OrderPackage(TDM &dm, TArchiv &archiv);

    // Writes the package of a confirmed order. It is built in a hidden folder
    // beside its place and moved in only when complete; on failure nothing of
    // it remains and the error is thrown.
    void Write(int orderId);

    // "d.m.yyyy h:nn:ss" of a stored date-time.
    static QString createdText(const QString &stored);
    // Escapes for XML and keeps characters outside the code page as character references.
    static QString escapedValue(const QString &text);
    // order.xml lines joined with CRLF and encoded in Windows-1250.
    static QByteArray encodeLines(const QStringList &lines);

    // Whether folder is a package this client wrote for order orderId, judged by
    // what is in it, so that nothing else in the transfer folder is ever removed:
    // a real folder (not a link) holding order.xml in exactly the form Write gives
    // it and, besides it, only regular files that order.xml lists as items, each of
    // the listed size. For an existing order the creation moment and type in
    // order.xml must be the order's; for an order no longer in the database its
    // number and its items' numbers must have been given by this database and the
    // items must be gone with it.
    static bool IsOwnPackage(const TDM &dm, const QString &folder, int orderId);

    enum class Removal { Removed, NotOwn, Failed };
    // Removes the package folder of an order (nothing there counts as removed) if
    // it is the client's own. It is renamed to a hidden name first, so a removal
    // cut short leaves a leftover the next start recognises by its name, never a
    // half package. A link in its place goes as a link. Anything else stays
    // (NotOwn, with *problem naming it); Failed gives the folder and the reason.
    static Removal RemovePackage(const TDM &dm, int orderId, QString *problem);
    // Hidden folders of the client's own: ".N.part" while a package is being
    // written, ".N.deleted" while one is being removed.
    static bool isWorkFolderName(const QString &name);

private:
    TDM &m_dm;
    TArchiv &m_archiv;
};
