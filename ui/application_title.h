#pragma once
// The application title: what the taskbar and the error boxes call the program.

#include <QString>
#include <QStringView>

namespace rodozez {

// Where this platform's file names end their folder part.
#ifdef _WIN32
inline constexpr QStringView kPathSeparators = u"\\/";
#else
inline constexpr QStringView kPathSeparators = u"/";
#endif

// The file name of `executablePath` (everything after the last of `separators`), cut at its
// first full stop, every character after the first lower-cased; the first keeps its case.
// "C:\\Tools\\ZODUZI.V2.EXE" gives "Zoduzi".
QString ApplicationTitle(const QString& executablePath, QStringView separators = kPathSeparators);

} // namespace rodozez
