#pragma once

#include <QString>

// The running client's own temporary folder: made on first use under the system's
// temporary folder with a unique name and owner-only permissions, removed with its
// content when the program ends. Work files with fixed names (out.jpg, the composed
// mask pictures) live here, never directly in the shared temporary folder.
namespace ClientTemp
{

// The folder's path, without a trailing separator. Throws PixlaneError when it cannot
// be made.
QString folder();
// A file name inside that folder.
QString file(const QString &name);

} // namespace ClientTemp
