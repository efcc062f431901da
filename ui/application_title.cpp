/*
 * Derives a program title from an executable path: the name after the last separator, cut at its
 * first full stop.
 */
#include "application_title.h"

namespace rodozez {

QString ApplicationTitle(const QString& executablePath, QStringView separators) {
    qsizetype folderEnd = 0;
    for (qsizetype i = 0; i < executablePath.size(); ++i) {
        if (separators.contains(executablePath[i]))
            folderEnd = i + 1;
    }
    QString title = executablePath.mid(folderEnd);
    if (const qsizetype stop = title.indexOf(u'.'); stop >= 0)
        title.truncate(stop);
    // Returning here keeps left(1) off an empty name.
    if (title.isEmpty())
        return title;
    return title.left(1) + title.mid(1).toLower();
}

} // namespace rodozez
