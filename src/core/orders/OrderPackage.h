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

private:
    TDM &m_dm;
    TArchiv &m_archiv;
};
