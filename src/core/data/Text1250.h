#pragma once

#include <QByteArray>
#include <QString>

// The Windows-1250 code page of order.xml and of the scrambled passwords.
namespace Text1250 {
bool canEncode(char32_t codePoint);
// Characters outside the code page become "?".
QByteArray encode(const QString &text);
QString decode(const QByteArray &bytes);
} // namespace Text1250
