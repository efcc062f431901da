/*
 * Turns a drop's URLs into local file paths, skipping any URL that does not name a local file.
 */
#include "dropped_logs.h"

#include <QMimeData>
#include <QUrl>

namespace rodozez {

QStringList DroppedLogs(const QMimeData* data) {
    QStringList paths;
    if (data == nullptr || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        // A web address is dropped here.
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

} // namespace rodozez
