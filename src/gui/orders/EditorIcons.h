#pragma once

#include <QIcon>

// The order editor's command icons. Drawn in colour from plain pixmaps, so an
// enabled command looks enabled and Qt greys out a disabled one by itself (the
// stock style icons are grey already, and some themes give them no disabled look).
namespace EditorIcons
{

enum Kind { Close, Confirm, Delete, Unmark, CollectionPoint, Preview, Edit, Mask, AddFile, RemoveFile, Copy };

QIcon icon(Kind kind);

} // namespace EditorIcons
