#pragma once
// Logs dragged from a file manager onto a window: the local files the drag carries.

#include <QStringList>

class QMimeData;

namespace rodozez {

// The paths of the local files among `data`'s URLs, in their order; empty when there are none
// (a web address, text), so that such a drag is refused.
QStringList DroppedLogs(const QMimeData* data);

} // namespace rodozez
