#pragma once
// Where the program's windows open, worked out on plain rectangles.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace rodozez {

// Centred horizontally and a third of the way down `monitor`; both divisions truncate, and a
// window larger than the monitor may start above or left of it.
QPoint OpenDialogPosition(const QRect& monitor, const QSize& window);

// Centred on `monitor`, but never above or left of its top-left corner.
QPoint CentredPosition(const QRect& monitor, const QSize& window);

} // namespace rodozez
