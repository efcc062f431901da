/*
 * Turns a monitor rectangle and a window size into the window's top-left corner, from the spare
 * room halved across and halved or thirded down.
 */
#include "placement.h"

#include <algorithm>

namespace rodozez {

QPoint OpenDialogPosition(const QRect& monitor, const QSize& window) {
    return {monitor.left() + (monitor.width() - window.width()) / 2,
            monitor.top() + (monitor.height() - window.height()) / 3};
}

QPoint CentredPosition(const QRect& monitor, const QSize& window) {
    return {monitor.left() + std::max(0, (monitor.width() - window.width()) / 2),
            monitor.top() + std::max(0, (monitor.height() - window.height()) / 2)};
}

} // namespace rodozez
