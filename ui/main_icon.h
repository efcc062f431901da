#pragma once
// MAINICON, the program's icon, drawn in code so that the window, the taskbar and the desktop
// entry all show the same picture.

#include <QIcon>
#include <QImage>

namespace rodozez {

// The icon painted into a square image of `size` pixels (a transparent background).
QImage PaintMainIcon(int size);

// The icon at the sizes that taskbars and title bars ask for.
QIcon MainIcon();

} // namespace rodozez
