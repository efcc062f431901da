#pragma once
// What the report view's files share: counting valid UTF-8 in UTF-16 units, the rows' rule,
// one row's layout, and the factory of what assistive technology reads.

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <limits>
#include <vector>

class QAccessibleInterface;
class QFontMetricsF;
class QObject;
class QTextLayout;

namespace rodozez::memo_detail {

inline bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

// UTF-16 units in valid UTF-8.
inline qsizetype Utf16Length(QByteArrayView bytes) {
    qsizetype units = 0;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        units += (byte & 0xC0u) != 0x80u ? 1 : 0;
        units += byte >= 0xF0u ? 1 : 0; // a surrogate pair
    }
    return units;
}

// The byte offset in valid UTF-8 of the UTF-16 offset `units` (the next character's start
// when `units` falls inside a surrogate pair).
inline qsizetype ByteOfUnits(QByteArrayView bytes, qsizetype units) {
    qsizetype at = 0;
    for (qsizetype seen = 0; at < bytes.size() && seen < units;) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        const int length = byte < 0x80u ? 1 : byte < 0xE0u ? 2 : byte < 0xF0u ? 3 : 4;
        seen += length == 4 ? 2 : 1;
        at += length;
    }
    return std::min(at, bytes.size());
}

inline int ClampToInt(qsizetype value) {
    return static_cast<int>(std::clamp<qsizetype>(value, 0, std::numeric_limits<int>::max()));
}

// The offset where the row that starts at `start` ends, and where the next row starts.
template <typename Char> qsizetype NextRowStart(const Char* line, qsizetype start, int columns) {
    // The row may take one blank past the edge: a blank at the edge hangs invisibly.
    const qsizetype last = start + columns; // < the line's size, since the rest does not fit
    for (qsizetype i = last; i >= start; --i) {
        if (line[i] == u' ')
            return i + 1;
    }
    return last;
}

template <typename Char>
std::vector<qsizetype> WrapRowsOf(const Char* line, qsizetype size, int columns) {
    std::vector<qsizetype> starts{0};
    qsizetype start = 0;
    while (size - start > columns) {
        start = NextRowStart(line, start, columns);
        if (start < size)
            starts.push_back(start);
    }
    return starts;
}

template <typename Char> int CountRowsOf(const Char* line, qsizetype size, int columns) {
    int rows = 1;
    qsizetype start = 0;
    while (size - start > columns) {
        start = NextRowStart(line, start, columns);
        if (start < size)
            ++rows;
    }
    return rows;
}

// The same rule for any text, measured: a row holds the grapheme clusters whose advances fit
// in `width`, at least one; it ends after its last blank up to the first cluster that does not
// fit, or else before that cluster. Returns the UTF-16 offsets where the rows start.
std::vector<qsizetype> MeasuredRows(const QString& line, qreal width, const QFontMetricsF& metrics);

// One row laid out in one line at (0, 0), never wrapped, left to right.
void LayOutOneLine(QTextLayout& layout, qreal width);

// Makes the accessibility interface of a TMemo; nothing for other objects.
QAccessibleInterface* MemoAccessibleFactory(const QString& key, QObject* object);

} // namespace rodozez::memo_detail
