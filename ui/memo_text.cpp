// The report view's text: UTF-8 with the starts of its lines, and UTF-16 positions in it.
#include "memo.h"
#include "memo_detail.h"

#include <algorithm>
#include <new>

namespace rodozez {

using namespace memo_detail;

// Empties every store and the row cache but keeps their memory. It leaves one empty plain line at
// byte 0, so m_lineStarts and m_plainLines again hold one entry per line before appendText adds
// the text.
void TMemo::setPlainText(const QString& text) {
    m_bytes.clear();
    m_lineStarts.clear();
    m_lineStarts.push_back(0);
    m_plainLines.assign(1, true);
    m_utf8Excess.clear();
    m_utf16Size = 0;
    m_announced = 0;
    m_linesCounted = 0;
    m_extraRows.clear();
    appendText(text);
}

void TMemo::AppendToLastLine(QByteArrayView piece, bool plain) {
    if (piece.isEmpty())
        return;
    m_bytes.append(piece.data(), piece.size());
    const auto last = static_cast<qsizetype>(m_lineStarts.size()) - 1;
    // A plain piece adds one unit per byte; any other piece adds its bytes less its excess. For
    // example, "é" takes 2 bytes and 1 unit, so its excess is 1.
    const qsizetype excess = plain ? 0 : piece.size() - Utf16Length(piece);
    m_utf16Size += piece.size() - excess;
    if (!plain)
        m_plainLines.back() = false;
    // The excess is kept as a running total per line: the last line's entry grows, or a new entry
    // starts from the sum before that line. This keeps m_utf8Excess sorted by line for SumBefore.
    if (excess > 0) {
        if (!m_utf8Excess.empty() && m_utf8Excess.back().line == last)
            m_utf8Excess.back().through += excess;
        else
            m_utf8Excess.push_back({last, SumBefore(m_utf8Excess, last) + excess});
    }
    // The last line's rows are counted again.
    if (m_linesCounted > last) {
        // The last line grew, so its row count is stale. Counting restarts at that line and drops
        // its extra rows; the earlier lines keep their counts.
        m_linesCounted = last;
        if (!m_extraRows.empty() && m_extraRows.back().line == last)
            m_extraRows.pop_back();
    }
}

void TMemo::AppendLineBreak() {
    // The break counts as one UTF-16 unit. The new empty line starts after it and stays plain
    // until a piece that is not plain ASCII arrives.
    m_bytes.push_back('\n');
    ++m_utf16Size;
    m_lineStarts.push_back(m_bytes.size());
    m_plainLines.push_back(true);
}

void TMemo::AppendAnyUtf8(QByteArrayView text) {
    // Splits at each '\n'. A text that ends in '\n' leaves an empty last line, and an empty text
    // adds nothing.
    for (;;) {
        const qsizetype lineBreak = text.indexOf('\n');
        const QByteArrayView piece = lineBreak < 0 ? text : text.first(lineBreak);
        // Printable ASCII goes in as it is. Other pieces pass through QString so the stored bytes
        // are valid UTF-8, which Utf16Length and ByteOfUnits depend on.
        if (IsPrintableAscii(piece)) {
            AppendToLastLine(piece, true);
        } else {
            // Invalid sequences become the replacement character, one for each.
            AppendToLastLine(QString::fromUtf8(piece).toUtf8(), false);
        }
        if (lineBreak < 0)
            return;
        AppendLineBreak();
        text = text.sliced(lineBreak + 1);
    }
}

void TMemo::appendText(QStringView text) {
    AppendAnyUtf8(text.toUtf8());
    EndAppend();
}

void TMemo::appendUtf8(QByteArrayView text) {
    AppendAnyUtf8(text);
    EndAppend();
}

void TMemo::reserve(qsizetype bytes, qsizetype lines) {
    // Negative guesses count as none.
    bytes = std::max<qsizetype>(bytes, 0);
    lines = std::max<qsizetype>(lines, 0);
    try {
        m_bytes.reserve(m_bytes.size() + bytes);
        m_lineStarts.reserve(m_lineStarts.size() + lines);
        m_plainLines.reserve(m_plainLines.size() + static_cast<std::size_t>(lines));
    } catch (const std::bad_alloc&) {
        // Only a guess was refused: the text grows step by step as it comes.
    }
}

QString TMemo::toPlainText() const {
    // The stored bytes already hold '\n' between lines, so the whole text is a single decode.
    return QString::fromUtf8(Bytes());
}

QString TMemo::textRange(qsizetype from, qsizetype to) const {
    const qsizetype start = ByteOfUtf16(from);
    const qsizetype end = ByteOfUtf16(to);
    // Both ends are clamped and mapped to bytes first; a reversed or empty range gives an empty
    // string.
    return start < end ? QString::fromUtf8(m_bytes.constData() + start, end - start) : QString();
}

qsizetype TMemo::LineEnd(qsizetype line) const noexcept {
    const qsizetype next = line + 1;
    // A line before the last ends at its '\n', one byte before the next line's start; the last
    // line ends at the text's end.
    return next < m_lineStarts.size() ? m_lineStarts[next] - 1 : m_bytes.size();
}

QByteArrayView TMemo::LineBytes(qsizetype line) const {
    const qsizetype start = m_lineStarts[line];
    return Bytes().sliced(start, LineEnd(line) - start);
}

qsizetype TMemo::LineOf(qsizetype byte) const {
    // upper_bound finds the first line that starts after `byte`, and the line before it holds the
    // byte. With starts {0, 4, 9}, byte 4 gives 1 and byte 3 gives 0, so a line's '\n' belongs to
    // that line.
    const auto found = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), byte);
    return static_cast<qsizetype>(found - m_lineStarts.begin()) - 1;
}

std::int64_t TMemo::SumBefore(const std::vector<LineSum>& sums, qsizetype line) {
    const auto after =
        std::lower_bound(sums.begin(), sums.end(), line,
                         [](const LineSum& sum, qsizetype l) { return sum.line < l; });
    return after == sums.begin() ? 0 : std::prev(after)->through;
}

qsizetype TMemo::Utf16Start(qsizetype line) const {
    // A line's UTF-16 start is its byte start less the excess of every line before it.
    return m_lineStarts[line] - SumBefore(m_utf8Excess, line);
}

qsizetype TMemo::ByteOfUtf16(qsizetype position) const {
    position = std::clamp<qsizetype>(position, 0, m_utf16Size);
    // The last line that starts at or before `position`.
    qsizetype low = 0;
    auto high = static_cast<qsizetype>(m_lineStarts.size());
    // Utf16Start does not decrease from line to line, so the search keeps Utf16Start(low) <=
    // position, and high is either past the last line or a line that starts beyond position.
    while (high - low > 1) {
        const qsizetype middle = low + (high - low) / 2;
        if (Utf16Start(middle) <= position)
            low = middle;
        else
            high = middle;
    }
    const qsizetype units = position - Utf16Start(low);
    const qsizetype start = m_lineStarts[low];
    // Inside a plain line each byte is one unit; other lines are walked character by character. A
    // position at a line's end maps to its '\n'.
    return start + (m_plainLines[static_cast<std::size_t>(low)]
                        ? units
                        : ByteOfUnits(LineBytes(low), units));
}

qsizetype TMemo::Utf16OfByte(qsizetype byte) const {
    const qsizetype line = LineOf(byte);
    const auto index = static_cast<std::size_t>(line);
    const qsizetype bytes = byte - m_lineStarts[line];
    // The inverse of ByteOfUtf16: the line's UTF-16 start plus the units in its bytes before
    // `byte`.
    return Utf16Start(line) +
           (m_plainLines[index] ? bytes : Utf16Length(LineBytes(line).first(bytes)));
}

qsizetype TMemo::PreviousCharacter(qsizetype byte) const {
    if (byte <= 0)
        return 0;
    --byte;
    // Steps back over continuation bytes to the lead byte of the previous character; at 0 it stays
    // 0.
    while (byte > 0 && IsContinuation(m_bytes[byte]))
        --byte;
    return byte;
}

qsizetype TMemo::NextCharacter(qsizetype byte) const {
    if (byte >= m_bytes.size())
        return m_bytes.size();
    ++byte;
    // Skips the continuation bytes of the character at `byte`; at the end it stays at the end.
    while (byte < m_bytes.size() && IsContinuation(m_bytes[byte]))
        ++byte;
    return byte;
}

} // namespace rodozez
