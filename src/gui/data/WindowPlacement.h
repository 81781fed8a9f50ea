#pragma once

class QWidget;

// Window placements live in QSettings("ORVANE", "Pixlane"), one group per window
// class (TMainF, TPreviewF …), so each window comes back where the user left it.
namespace WindowPlacement
{
// False when nothing usable was stored; the window keeps its first placement then.
bool restore(QWidget *window);
void save(const QWidget *window);
} // namespace WindowPlacement
