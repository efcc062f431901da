// The report log's view: its text, its word wrap, the end kept in view, selection and copying,
// and what assistive technology reads. Every case runs at two sizes of the fixed-pitch font, whose
// characters advance by fractions of a pixel; ctest runs the program again at scale factors.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "memo.h"
#include "memo_pages.h"
#include "memo_store.h"

namespace rodozez {

using Starts = std::vector<qsizetype>;

// A QtTest fixture: each private slot is one test, run once per row of initTestCase_data, with
// init building a new shown memo before it and cleanup destroying that memo after. The helpers
// turn a row and column into viewport coordinates from the font's fractional advance, drive the
// mouse, and grab the viewport, so that selections can be checked against both the text and the
// drawn pixels.
class MemoTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data();
    // Until qWaitForWindowExposed succeeds the viewport has no final size, so columns(),
    // visibleRows() and grabs would not match what is shown; a failed QVERIFY here skips the test.
    void init();
    void cleanup();

    void appendKeepsTheTextExactly_data();
    void appendKeepsTheTextExactly();
    void appendUtf8DecodesAtTheEnd();
    void aRunsBatchOfLinesIsLaidOutAtItsEnd();
    void manyLinesInOneAppend();
    void storeGrowsPastAndWithinItsReserve_data();
    void storeGrowsPastAndWithinItsReserve();
    void aReservedRunKeepsEveryLine_data();
    void aReservedRunKeepsEveryLine();
    void wrapRows_data();
    void wrapRows();
    void printableAsciiEveryByteAndPair();
    void rowsFollowTheWidth();
    void endStaysInViewAndKeysScroll();
    void dragSelectsAcrossAWrapAndCopies();
    void selectAllAndCopyTakeTheWholeText();
    void contextMenuCopiesAndSelectsAll();
    void typingChangesNothing();
    void dragCopiesExactlyTheCharactersUnderIt_data();
    void dragCopiesExactlyTheCharactersUnderIt();
    void aClickLeavesTheRowAsItWas();
    void highlightEndsWhereTheGlyphsEnd();
    void shiftKeysSelect();
    void proportionalFontIsMeasured();
    void accessibleTextHasTheTextAndSelection();
    void positionsAndRowsAcrossMixedLines();

private:
    // The gap before `column` on the visible row `row`, at the middle of the row's height.
    QPointF GapAt(int row, int column) const;
    // Rounded because QTest mouse functions take a QPoint; at an advance of 6.61 the rounded point
    // is at most half a pixel from its gap, still nearer to it than to any other gap.
    QPoint At(int row, int column) const { return GapAt(row, column).toPoint(); }
    // Every column position here is a multiple of this one width, which holds only for fixed-pitch
    // text.
    qreal Advance() const;
    // With equal points this is a plain click, which the tests use to check that a press without
    // motion selects nothing.
    void Drag(QPoint from, QPoint to);
    // The viewport as drawn, in device pixels.
    QImage Grab() const;

    // Replaced in each init, so every test starts with fresh text, selection and scroll position.
    std::unique_ptr<TMemo> m_memo;
};

void MemoTest::initTestCase_data() {
    // Sizes at which the font advances by fractions of a pixel (6.61 and 7.81 with DejaVu Sans
    // Mono), so that a whole-pixel layout drifts away from the glyphs.
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("fixed 11 px") << 11;
    QTest::newRow("fixed 13 px") << 13;
}

void MemoTest::init() {
    QFETCH_GLOBAL(int, pixelSize);
    m_memo = std::make_unique<TMemo>();
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // A pixel size, not a point size, so the advance does not depend on the screen's DPI.
    font.setPixelSize(pixelSize);
    m_memo->setFont(font);
    // Narrow enough that lines of a few dozen characters wrap and short enough that a hundred
    // lines scroll; tests needing one long row widen it to 760.
    m_memo->resize(300, 200);
    m_memo->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_memo.get()));
    // Cleared so a copy check can only pass on text the running test put there.
    QGuiApplication::clipboard()->clear();
}

void MemoTest::cleanup() {
    m_memo.reset();
}

// The text's inset from the viewport's top left, assumed by every position and pixel check; if the
// memo's margin changes, all of them shift.
constexpr int kMargin = 2;

qreal MemoTest::Advance() const {
    // With an advance of 6.61 the integer metric would give 7, and by column 40 positions computed
    // from it would sit 15.6 pixels right of the glyphs.
    return QFontMetricsF(m_memo->font()).horizontalAdvance(u'M');
}

QPointF MemoTest::GapAt(int row, int column) const {
    // Rows are taken to stack at whole multiples of lineSpacing. If it were 13 with an advance of
    // 6.61, GapAt(1, 3) is (2 + 19.83, 2 + 13 + 6.5) = (21.83, 21.5).
    const int rowHeight = m_memo->fontMetrics().lineSpacing();
    return {kMargin + column * Advance(), kMargin + row * rowHeight + rowHeight / 2.0};
}

QImage MemoTest::Grab() const {
    // The viewport, not the whole widget, so image coordinates share GapAt's origin.
    return m_memo->viewport()->grab().toImage();
}

// The colour at a point given in the widget's own pixels.
QColor PixelAt(const QImage& image, QPointF point) {
    // Logical coordinates are scaled and truncated: at a ratio of 1.5 the point (21.83, 2.5) reads
    // device pixel (32, 3).
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(point.x() * ratio),
                            static_cast<int>(point.y() * ratio));
}

// The device column of the rightmost pixel of the device row `y` that `wanted` accepts, or -1.
int RightmostPixel(const QImage& image, int y, const std::function<bool(QColor)>& wanted) {
    // Scanning leftwards makes the first match the rightmost; with no match the -1 makes a
    // caller's right + 1 equal 0, so its position check fails.
    for (int x = image.width() - 1; x >= 0; --x) {
        if (wanted(image.pixelColor(x, y)))
            return x;
    }
    return -1;
}

void MemoTest::Drag(QPoint from, QPoint to) {
    QWidget* view = m_memo->viewport();
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    // Sent by hand: the move must carry the held button.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(view->mapToGlobal(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    // Delivered synchronously, so the selection is extended before the release arrives.
    QCoreApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
}

// lineCount is line breaks plus one: an empty text has one line, "abc\n" two, "\n\n" three;
// "one\ntwo\n\nrun\n\n" has five breaks and so six lines.
void MemoTest::appendKeepsTheTextExactly_data() {
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QString>("want");
    QTest::addColumn<int>("lines");
    QTest::newRow("nothing") << QString() << QStringList{} << QString() << 1;
    QTest::newRow("an empty append") << QString() << QStringList{QString()} << QString() << 1;
    QTest::newRow("no final break") << QString() << QStringList{"abc"} << "abc" << 1;
    QTest::newRow("a final break") << QString() << QStringList{"abc\n"} << "abc\n" << 2;
    QTest::newRow("only breaks") << QString() << QStringList{"\n\n"} << "\n\n" << 3;
    // Pieces continue the last line without adding breaks: only "world\n" and "\nnext" bring one
    // each, so two breaks make three lines.
    QTest::newRow("joins the last line")
        << "Hello" << QStringList{", ", "world\n", "\nnext"} << "Hello, world\n\nnext" << 3;
    QTest::newRow("after the greeting") << "one\ntwo\n\n"
                                        << QStringList{"run\n", "\n"} << "one\ntwo\n\nrun\n\n"
                                        << 6;
}

void MemoTest::appendKeepsTheTextExactly() {
    QFETCH(QString, initial);
    QFETCH(QStringList, pieces);
    QFETCH(QString, want);
    QFETCH(int, lines);
    m_memo->setPlainText(initial);
    // The caret checks of every row rely on setPlainText, like each append, leaving the caret at
    // the end.
    QCOMPARE(m_memo->caretPosition(), initial.size());
    for (const QString& piece : pieces)
        m_memo->appendText(piece);
    QCOMPARE(m_memo->toPlainText(), want);
    QCOMPARE(m_memo->lineCount(), qsizetype{lines});
    QCOMPARE(m_memo->caretPosition(), want.size());
    QCOMPARE(m_memo->selectedText(), QString());
    // setPlainText replaces everything.
    m_memo->setPlainText(QStringLiteral("x"));
    QCOMPARE(m_memo->toPlainText(), QStringLiteral("x"));
    QCOMPARE(m_memo->lineCount(), qsizetype{1});
    // The counts come from the new text alone, not from what the appends built.
    QCOMPARE(m_memo->rowCount(), std::int64_t{1});
}

void MemoTest::appendUtf8DecodesAtTheEnd() {
    m_memo->setPlainText(QStringLiteral("greeting\n"));
    // The call ends on a lone lead byte that is not held for the next call: `want` shows it as one
    // replacement character before the next call's line break.
    m_memo->appendUtf8("gr\xC3\xBC\xC3\x9F"
                       "e\n"
                       "cut \xC3");
    // An invalid byte inside a call also becomes one replacement character; the empty call after
    // it adds nothing, leaving five lines, the last one empty.
    m_memo->appendUtf8("\nbad \xFF!\n");
    m_memo->appendUtf8({});
    const QString want = QStringLiteral("greeting\ngr") + QChar(0xFC) + QChar(0xDF) +
                         QStringLiteral("e\ncut ") + QChar::ReplacementCharacter +
                         QStringLiteral("\nbad ") + QChar::ReplacementCharacter +
                         QStringLiteral("!\n");
    QCOMPARE(m_memo->toPlainText(), want);
    QCOMPARE(m_memo->lineCount(), qsizetype{5});
    QCOMPARE(m_memo->rowCount(), std::int64_t{5});
    QCOMPARE(m_memo->caretPosition(), want.size());
}

void MemoTest::aRunsBatchOfLinesIsLaidOutAtItsEnd() {
    m_memo->setPlainText(QStringLiteral("greeting\n\n"));
    QString want = m_memo->toPlainText();
    // A batch as a run hands it over: lines each followed by a line break, an empty one last.
    QByteArray batch;
    // 50 breaks, one more for the closing empty line and two from "greeting\n\n": 53 breaks, 54
    // lines, one row each.
    for (int i = 0; i < 50; ++i) {
        const QByteArray line = "line " + QByteArray::number(i);
        batch += line + '\n';
        want += QString::fromLatin1(line) + u'\n';
    }
    batch += '\n';
    want += u'\n';
    m_memo->appendUtf8(batch);
    QCOMPARE(m_memo->toPlainText(), want);
    QCOMPARE(m_memo->lineCount(), qsizetype{54});
    QCOMPARE(m_memo->caretPosition(), want.size());
    QCOMPARE(m_memo->rowCount(), std::int64_t{54});
    // The last row sits at the bottom: with 54 rows and 12 visible, the first visible row would be
    // 42.
    QCOMPARE(m_memo->firstVisibleRow(), 54 - std::int64_t{m_memo->visibleRows()});
    // A further append joins the empty last line.
    m_memo->appendText(QStringLiteral("tail"));
    QCOMPARE(m_memo->toPlainText(), want + QStringLiteral("tail"));
    // Unchanged because "tail" has no break.
    QCOMPARE(m_memo->lineCount(), qsizetype{54});
}

void MemoTest::manyLinesInOneAppend() {
    m_memo->setPlainText(QStringLiteral("greeting\n\n"));
    QString run;
    for (int i = 0; i < 20000; ++i)
        run += QStringLiteral("line %1\n").arg(i);
    m_memo->appendText(run);
    m_memo->appendText(QStringLiteral("tail\n"));
    QCOMPARE(m_memo->toPlainText(), QStringLiteral("greeting\n\n") + run + "tail\n");
    QCOMPARE(m_memo->lineCount(), qsizetype{20004});
    QVERIFY(m_memo->columns() > 10); // every line fits in one row
    QCOMPARE(m_memo->rowCount(), std::int64_t{20004});
    QCOMPARE(m_memo->firstVisibleRow(), 20004 - std::int64_t{m_memo->visibleRows()});
}

namespace {

// The ways the store's pages come: in bulk as the system offers, by the fallback for kernels
// without the populate advice, and one at a time on first touch.
void AddPopulationColumn() {
    QTest::addColumn<int>("population");
}

void AddPopulationRows(const char* name, std::function<void(QTestData&)> rest) {
    using memo_pages::Population;
    // Each mode with the text that ends its row name, as in "no reserve, best".
    const std::pair<const char*, Population> ways[] = {{"best", Population::Best},
                                                       {"replaced range", Population::ReplaceRange},
                                                       {"no bulk population", Population::None}};
    for (const auto& [way, population] : ways) {
        // The population column comes first; `rest` must stream the remaining columns in the order
        // the _data function declared them.
        QTestData& row = QTest::addRow("%s, %s", name, way) << static_cast<int>(population);
        rest(row);
    }
}

// Bytes that show where each came from: a wrong offset or a page lost shows as a mismatch.
QByteArray Pattern(qsizetype from, qsizetype count) {
    // 23 characters, and 23 does not divide 4096, so bytes shifted by a whole page mismatch.
    // Pattern(30, 5) starts at 30 % 23 = 7 and is "hijkl", the bytes Pattern(0, 35) holds at 30,
    // so pieces appended one by one equal the whole.
    static const QByteArray period = "abcdefghijklmnopqrstuvw";
    return period.repeated(count / period.size() + 2).sliced(from % period.size(), count);
}

} // namespace

void MemoTest::storeGrowsPastAndWithinItsReserve_data() {
    AddPopulationColumn();
    QTest::addColumn<qsizetype>("reserve");
    QTest::addColumn<qsizetype>("piece");
    QTest::addColumn<qsizetype>("total");
    const auto step = static_cast<qsizetype>(kPopulateStep);
    // Larger than needed: most of the room is never populated.
    AddPopulationRows("reserve larger", [&](QTestData& row) {
        // 10000 bytes in pieces of 85: 117 whole pieces and a last one of 55.
        row << 8 * step << qsizetype{85} << qsizetype{10'000};
    });
    // Smaller than needed, and none: the array doubles past it.
    AddPopulationRows("reserve smaller", [&](QTestData& row) {
        row << qsizetype{1000} << qsizetype{85} << step + 5000;
    });
    AddPopulationRows("no reserve", [&](QTestData& row) {
        // Pieces of 4093, three short of 4096, so successive pieces end at shifting offsets.
        row << qsizetype{0} << qsizetype{4093} << 2 * step + 77;
    });
    // Pieces of an odd length cross every step's end somewhere inside them; one piece larger
    // than a step is populated whole.
    AddPopulationRows("piece larger than a step",
                      [&](QTestData& row) { row << step << step + 4097 << 3 * step; });
}

void MemoTest::storeGrowsPastAndWithinItsReserve() {
    QFETCH(int, population);
    QFETCH(qsizetype, reserve);
    QFETCH(qsizetype, piece);
    QFETCH(qsizetype, total);
    // The scope guard restores Best when the test returns, including early returns from a failed
    // QCOMPARE, so the tests that follow run with Best.
    memo_pages::SetPopulationForTesting(static_cast<memo_pages::Population>(population));
    const auto restore =
        qScopeGuard([] { memo_pages::SetPopulationForTesting(memo_pages::Population::Best); });
    TStoreArray<char> store;
    store.reserve(reserve);
    QVERIFY(store.capacity() >= reserve);
    for (qsizetype at = 0; at < total; at += piece) {
        // The last piece is cut to what is left, so the store should hold exactly Pattern(0,
        // total).
        const QByteArray bytes = Pattern(at, std::min(piece, total - at));
        store.append(bytes.constData(), bytes.size());
    }
    QCOMPARE(store.size(), total);
    QVERIFY(store.capacity() >= std::max(reserve, total));
    QVERIFY(QByteArrayView(store.constData(), store.size()) == Pattern(0, total));
    // Populated a step ahead at most, not the whole reservation.
    QVERIFY(store.populatedBytes() >= static_cast<std::size_t>(total));
    // The slack allows one step populated ahead, one whole piece, since a piece larger than a step
    // is populated at once, and 4096 bytes more.
    QVERIFY(store.populatedBytes() < static_cast<std::size_t>(total) + kPopulateStep +
                                         static_cast<std::size_t>(piece) + 4096);
    // Cleared, the store takes a text again from its start in the memory it has.
    const std::size_t populated = store.populatedBytes();
    store.clear();
    store.append("xyz", 3);
    QVERIFY(QByteArrayView(store.constData(), store.size()) == "xyz");
    // Writing from the start again populates nothing new: clear keeps what was populated.
    QCOMPARE(store.populatedBytes(), populated);
}

void MemoTest::aReservedRunKeepsEveryLine_data() {
    AddPopulationColumn();
    QTest::addColumn<double>("guess"); // the reservation against the report's real size
    // At 0.5 the store must grow past its reservation mid-run; at 3.0 most of it stays unused.
    AddPopulationRows("guessed short", [](QTestData& row) { row << 0.5; });
    AddPopulationRows("guessed long", [](QTestData& row) { row << 3.0; });
}

// A run's report in batches through the view, with a line crossing each populated step's end:
// the text, its lines and the end in view are what they are without a reservation.
void MemoTest::aReservedRunKeepsEveryLine() {
    QFETCH(int, population);
    QFETCH(double, guess);
    memo_pages::SetPopulationForTesting(static_cast<memo_pages::Population>(population));
    const auto restore =
        qScopeGuard([] { memo_pages::SetPopulationForTesting(memo_pages::Population::Best); });
    m_memo->setPlainText(QStringLiteral("greeting\n"));
    const QByteArray line = "[1700000000,      1001,      2001]->11/14/23 10:08:20 pm IN:    "
                            "300300, OUT:    600300\n";
    // Enough lines to cross two steps; with the greeting's line and the empty one after the last
    // break, lineCount is lines + 2.
    const qsizetype lines = static_cast<qsizetype>(2 * kPopulateStep) / line.size() + 3;
    m_memo->reserve(static_cast<qsizetype>(guess * static_cast<double>(lines * line.size())),
                    static_cast<qsizetype>(guess * static_cast<double>(lines)));
    QByteArray batch;
    for (qsizetype i = 0; i < lines; ++i) {
        batch += line;
        // Batches go out at 1 MiB and at the last line, so each append ends on a line break.
        if (batch.size() >= 1024 * 1024 || i + 1 == lines) {
            m_memo->appendUtf8(batch);
            batch.clear();
        }
    }
    QCOMPARE(m_memo->lineCount(), lines + 2);
    const QString text = m_memo->toPlainText();
    const QString want = QString::fromUtf8(line);
    // The line is ASCII, so UTF-16 length equals byte length; 9 is the length of "greeting\n".
    QCOMPARE(text.size(), 9 + lines * want.size());
    for (const qsizetype i : {qsizetype{0}, lines / 2, lines - 1})
        QCOMPARE(text.sliced(9 + i * want.size(), want.size()), want);
    // Every step's end falls inside some line; the line there reads whole.
    const auto step = static_cast<qsizetype>(kPopulateStep);
    const qsizetype crossing = (step - 9) / line.size();
    QCOMPARE(m_memo->textRange(9 + crossing * want.size(), 9 + (crossing + 1) * want.size()), want);
    QCOMPARE(m_memo->caretPosition(), text.size());
    QCOMPARE(m_memo->firstVisibleRow(), m_memo->rowCount() - m_memo->visibleRows());
}

void MemoTest::wrapRows_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("columns");
    QTest::addColumn<Starts>("want");
    // Rows are given by their starting offsets; an empty line still has one row at 0.
    QTest::newRow("empty") << QString() << 10 << Starts{0};
    QTest::newRow("short") << "abc" << 10 << Starts{0};
    QTest::newRow("exactly the width") << "abcdefghij" << 10 << Starts{0};
    QTest::newRow("one over, no blank") << "abcdefghijk" << 10 << Starts{0, 10};
    QTest::newRow("blanks: after the last that fits")
        << "the quick brown fox jumps" << 10 << Starts{0, 10, 20};
    // The blank at offset 10 stays on row one past the edge; "klm" starts at 11.
    QTest::newRow("a blank at the edge hangs") << "abcdefghij klm" << 10 << Starts{0, 11};
    QTest::newRow("a word longer than a row")
        << "ab cdefghijklmnopqrstuvwxyz" << 10 << Starts{0, 3, 13, 23};
    QTest::newRow("no blanks") << QString(25, u'x') << 10 << Starts{0, 10, 20};
    // "a" fills the row, its blank hangs, and "b" starts at 2.
    QTest::newRow("one column") << "a b" << 1 << Starts{0, 2};
}

void MemoTest::wrapRows() {
    QFETCH(QString, line);
    QFETCH(int, columns);
    QFETCH(Starts, want);
    // WrapRows gives the starts and CountRows only their number; both must agree.
    QCOMPARE(WrapRows(line, columns), want);
    QCOMPARE(CountRows(line, columns), static_cast<int>(want.size()));
}

void MemoTest::printableAsciiEveryByteAndPair() {
    const auto printable = [](int byte) { return byte >= 0x20 && byte <= 0x7E; };
    // Every byte at every place of a text that spans words of eight bytes and a tail.
    for (int byte = 0; byte < 256; ++byte) {
        // Each of the 19 places: all eight lanes of both words and the three tail bytes.
        for (int at = 0; at < 19; ++at) {
            QByteArray text(19, 'a');
            text[at] = static_cast<char>(byte);
            QVERIFY2(IsPrintableAscii(text) == printable(byte),
                     qPrintable(QStringLiteral("0x%1 at %2").arg(byte, 0, 16).arg(at)));
        }
    }
    // Every pair of neighbours, within a word and across two.
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            for (int at : {3, 7}) {
                // '~' is printable, so a failure can only come from the pair.
                QByteArray text(16, '~');
                text[at] = static_cast<char>(first);
                text[at + 1] = static_cast<char>(second);
                // QFAIL inside an if builds its message only on failure, over 131072 checks.
                if (IsPrintableAscii(text) != (printable(first) && printable(second)))
                    QFAIL(qPrintable(QStringLiteral("0x%1 0x%2 at %3")
                                         .arg(first, 0, 16)
                                         .arg(second, 0, 16)
                                         .arg(at)));
            }
        }
    }
    // An empty view holds no byte outside the range and counts as printable.
    QVERIFY(IsPrintableAscii(QByteArrayView()));
}

void MemoTest::rowsFollowTheWidth() {
    const int columns = m_memo->columns();
    m_memo->setPlainText(QString(columns, u'a') + u'\n' + QString(3 * columns, u'b') + u'\n' +
                         QString(columns + 1, u'c'));
    // columns characters take one row, 3 * columns three, and columns + 1 two, since no line has a
    // blank to break at.
    QCOMPARE(m_memo->rowCount(), std::int64_t{1 + 3 + 2});
    // A narrower view counts the rows again when they are next needed.
    const int advance = m_memo->fontMetrics().horizontalAdvance(u'M');
    // Shrinks by about columns / 2 cells' worth of pixels, measured with the integer advance.
    m_memo->resize(m_memo->width() - columns / 2 * advance, m_memo->height());
    // The new width reaches the memo through events, so the test waits for columns() to drop.
    QTRY_VERIFY(m_memo->columns() < columns);
    const int narrower = m_memo->columns();
    // Ceiling division, valid because the lines have no blanks: with columns 40 and narrower 20,
    // rows are 2 + 6 + 3 = 11.
    const auto rows = [narrower](int length) { return (length + narrower - 1) / narrower; };
    QCOMPARE(m_memo->rowCount(),
             std::int64_t{rows(columns) + rows(3 * columns) + rows(columns + 1)});
}

void MemoTest::endStaysInViewAndKeysScroll() {
    QString text;
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    m_memo->setPlainText(QStringLiteral("greeting\n"));
    QCOMPARE(m_memo->firstVisibleRow(), std::int64_t{0});
    m_memo->appendText(text);
    const int page = m_memo->visibleRows();
    QVERIFY(page > 2 && page < 50);
    // 101 breaks make 102 rows; with the last at the bottom the first visible is 102 - page.
    const std::int64_t last = 102 - page;
    QCOMPARE(m_memo->rowCount(), std::int64_t{102});
    QCOMPARE(m_memo->firstVisibleRow(), last);

    QTest::keyClick(m_memo.get(), Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(m_memo->firstVisibleRow(), std::int64_t{0});
    QTest::keyClick(m_memo.get(), Qt::Key_Up);
    QCOMPARE(m_memo->firstVisibleRow(), std::int64_t{0});
    QTest::keyClick(m_memo.get(), Qt::Key_PageDown);
    QCOMPARE(m_memo->firstVisibleRow(), std::int64_t{page});
    QTest::keyClick(m_memo.get(), Qt::Key_Down);
    QCOMPARE(m_memo->firstVisibleRow(), std::int64_t{page + 1});
    QTest::keyClick(m_memo.get(), Qt::Key_Up);
    // Up returns to row page, and PageUp from there to 0.
    QTest::keyClick(m_memo.get(), Qt::Key_PageUp);
    QCOMPARE(m_memo->firstVisibleRow(), std::int64_t{0});
    QTest::keyClick(m_memo.get(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(m_memo->firstVisibleRow(), last);
    // At the end PageDown stays at last.
    QTest::keyClick(m_memo.get(), Qt::Key_PageDown);
    QCOMPARE(m_memo->firstVisibleRow(), last);

    // One wheel notch up scrolls by the system's wheel lines.
    QWheelEvent wheel(QPointF(10, 10), QPointF(m_memo->viewport()->mapToGlobal(QPoint(10, 10))),
                      QPoint(), QPoint(0, QWheelEvent::DefaultDeltasPerStep), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_memo->viewport(), &wheel);
    // Assumes last is at least wheelScrollLines, so the scroll is not clamped at 0.
    QCOMPARE(m_memo->firstVisibleRow(), last - QApplication::wheelScrollLines());

    // An append brings the end back, even when the view was scrolled away from it.
    m_memo->appendText(QStringLiteral("more\n"));
    // One more row, and the view is back at the new end after the wheel moved it up.
    QCOMPARE(m_memo->firstVisibleRow(), last + 1);
    QCOMPARE(m_memo->caretPosition(), m_memo->toPlainText().size());
}

void MemoTest::dragSelectsAcrossAWrapAndCopies() {
    const int columns = m_memo->columns();
    QVERIFY(columns > 8);
    // The first line wraps once, at the edge: rows 0 and 1; "second" is row 2.
    const QString first = QString(columns, u'a') + QString(columns, u'b');
    m_memo->setPlainText(first + QStringLiteral("\nsecond\n"));
    m_memo->appendText(QString()); // nothing to add, but the view stays where it is
    QCOMPARE(m_memo->firstVisibleRow(), std::int64_t{0});

    // From offset 5 to the gap before column 3 of row 1, offset columns + 3: columns - 2
    // characters.
    Drag(At(0, 5), At(1, 3));
    QCOMPARE(m_memo->selectedText(), first.mid(5, columns - 2));
    // Painted in the highlight colour: the top pixel row of a selected cell, not of the others.
    const QImage image = Grab();
    const QColor highlight = m_memo->palette().color(QPalette::Highlight);
    // Half a pixel below the text's top, inside row 0's highlight.
    const qreal top = kMargin + 0.5;
    const int rowHeight = m_memo->fontMetrics().lineSpacing();
    QCOMPARE(PixelAt(image, {GapAt(0, 6).x(), top}), highlight);
    QCOMPARE(PixelAt(image, {GapAt(1, 2).x(), top + rowHeight}), highlight);
    // Column 4 on row 0 precedes the start at 5; column 4 on row 1 follows the end at 3.
    QVERIFY(PixelAt(image, {GapAt(0, 4).x(), top}) != highlight);
    QVERIFY(PixelAt(image, {GapAt(1, 4).x(), top + rowHeight}) != highlight);
    QTest::keyClick(m_memo.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), first.mid(5, columns - 2));

    // Backwards, across the line break, and past the end of the shorter row.
    Drag(At(2, 20), At(1, columns - 2));
    QCOMPARE(m_memo->selectedText(), QStringLiteral("bb\nsecond"));
    QTest::keyClick(m_memo.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("bb\nsecond"));

    // A press without a drag leaves nothing selected, and copying then keeps the clipboard.
    Drag(At(2, 1), At(2, 1));
    QCOMPARE(m_memo->selectedText(), QString());
    QTest::keyClick(m_memo.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("bb\nsecond"));

    // A double click takes the word under the pointer.
    QTest::mouseDClick(m_memo->viewport(), Qt::LeftButton, {}, At(2, 2));
    QCOMPARE(m_memo->selectedText(), QStringLiteral("second"));
}

void MemoTest::selectAllAndCopyTakeTheWholeText() {
    // The 3 * columns 'w's take three rows, so the selection spans wrapped rows as well as short
    // and empty lines.
    const QString text = QStringLiteral("Rodozez. Ver 1.0\nsecond line\n\n") +
                         QString(3 * m_memo->columns(), u'w') + QStringLiteral("\nend");
    m_memo->setPlainText(text);
    QTest::keyClick(m_memo.get(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(m_memo->selectedText(), text);
    QTest::keyClick(m_memo.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
    // An append ends the selection and leaves the caret at the new end.
    m_memo->appendText(QStringLiteral("\nmore"));
    QCOMPARE(m_memo->selectedText(), QString());
    // The caret passes the five appended characters, "\n" and "more".
    QCOMPARE(m_memo->caretPosition(), text.size() + 5);
}

void MemoTest::contextMenuCopiesAndSelectsAll() {
    m_memo->setPlainText(QStringLiteral("one\ntwo"));
    std::unique_ptr<QMenu> menu(m_memo->createStandardContextMenu());
    // Found by object name, so renaming the actions in the memo breaks these lookups.
    auto* copy = menu->findChild<QAction*>(QStringLiteral("Copy"));
    auto* selectAll = menu->findChild<QAction*>(QStringLiteral("SelectAll"));
    QVERIFY(copy);
    QVERIFY(selectAll);
    QVERIFY(!copy->isEnabled()); // nothing selected yet
    selectAll->trigger();
    QCOMPARE(m_memo->selectedText(), QStringLiteral("one\ntwo"));

    // A new menu is built to read Copy's state after the selection; reset deletes the first.
    menu.reset(m_memo->createStandardContextMenu());
    copy = menu->findChild<QAction*>(QStringLiteral("Copy"));
    QVERIFY(copy);
    QVERIFY(copy->isEnabled());
    copy->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("one\ntwo"));
}

void MemoTest::typingChangesNothing() {
    const QString text = QStringLiteral("report\n");
    m_memo->setPlainText(text);
    // Each would edit an editable text: typing, Return, Backspace, Delete over a full selection,
    // paste and cut.
    QTest::keyClicks(m_memo.get(), QStringLiteral("typed"));
    QTest::keyClick(m_memo.get(), Qt::Key_Return);
    QTest::keyClick(m_memo.get(), Qt::Key_Backspace);
    QTest::keyClick(m_memo.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_memo.get(), Qt::Key_Delete);
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    QTest::keyClick(m_memo.get(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(m_memo.get(), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(m_memo->toPlainText(), text);
    QCOMPARE(m_memo->caretPosition(), text.size());
}

void MemoTest::dragCopiesExactlyTheCharactersUnderIt_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("want");
    const QString entry = QStringLiteral("[1000000600,      1234,       567]->9/9/01 1:56:40 am "
                                         "IN:    370200, OUT:1798802100");
    // All drags are on the entry's single row, so columns equal offsets into `line`.
    const int out = static_cast<int>(entry.indexOf(QStringLiteral("OUT:")));
    const int date = static_cast<int>(entry.indexOf(QStringLiteral("9/9/01")));
    QTest::newRow("the end of an entry") << entry << out << entry.size() << "OUT:1798802100";
    // "9/9/01 1:56:40 am" is 17 characters; dragging from its end back to its start selects it.
    QTest::newRow("backwards over the date") << entry << date + 17 << date << "9/9/01 1:56:40 am";
    QTest::newRow("far along the row") << entry << out + 4 << out + 9 << "17988";
    const QString path = QStringLiteral("Opening: /tmp/gr") + QChar(0xFC) + QChar(0xDF) +
                         QStringLiteral("e/") + QChar(0x20AC) + QStringLiteral("uro.log");
    // "Opening: /tmp/" is 14 characters, so the ten characters from "gr" include three beyond
    // ASCII, each one cell wide.
    QTest::newRow("beyond ASCII") << path << 14 << 24 << path.mid(14, 10);
}

void MemoTest::dragCopiesExactlyTheCharactersUnderIt() {
    QFETCH(QString, line);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, want);
    m_memo->resize(760, 200);
    // Waits until the new width has reached the memo and the entry fits on one row.
    QTRY_VERIFY(m_memo->columns() > line.size()); // one row
    m_memo->setPlainText(QStringLiteral("greeting\n") + line + u'\n');
    QCOMPARE(m_memo->firstVisibleRow(), std::int64_t{0});

    Drag(At(1, from), At(1, to));
    QCOMPARE(m_memo->selectedText(), want);
    QTest::keyClick(m_memo.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), want);

    // The highlight covers those characters' cells and no others.
    const QImage image = Grab();
    const QColor highlight = m_memo->palette().color(QPalette::Highlight);
    const qreal ratio = image.devicePixelRatio();
    const int y = static_cast<int>((kMargin + m_memo->fontMetrics().lineSpacing() + 0.5) * ratio);
    const int right = RightmostPixel(image, y, [&](QColor c) { return c == highlight; });
    // From the rightmost highlighted pixel, the run is followed left to its first pixel.
    int left = right;
    while (left > 0 && image.pixelColor(left - 1, y) == highlight)
        --left;
    // Both run ends must be within one device pixel of the drag's gaps, whichever way it went.
    QVERIFY2(std::abs(left / ratio - GapAt(1, std::min(from, to)).x()) <= 1 / ratio,
             qPrintable(QString::number(left / ratio)));
    QVERIFY2(std::abs((right + 1) / ratio - GapAt(1, std::max(from, to)).x()) <= 1 / ratio,
             qPrintable(QString::number((right + 1) / ratio)));
}

void MemoTest::aClickLeavesTheRowAsItWas() {
    m_memo->resize(760, 200);
    m_memo->setPlainText(QStringLiteral("greeting\n[1000000300,      1000,       500]->9/9/01 "
                                        "1:51:40 am IN:    300000, OUT:    150000\n"));
    const QImage before = Grab();
    QTest::mouseClick(m_memo->viewport(), Qt::LeftButton, {}, At(1, 40));
    QCOMPARE(m_memo->selectedText(), QString());
    // Column 40 of row 1 is offset 9 + 40, after "greeting\n".
    QCOMPARE(m_memo->caretPosition(), qsizetype{9 + 40});
    const QImage after = Grab();
    // Every pixel of the row is as it was, but for the caret's.
    const qreal ratio = after.devicePixelRatio();
    const int rowHeight = m_memo->fontMetrics().lineSpacing();
    const qreal caretX = GapAt(1, 40).x();
    for (int y = static_cast<int>((kMargin + rowHeight) * ratio);
         y < static_cast<int>((kMargin + 2 * rowHeight) * ratio); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            // Pixels within 2 logical pixels of the caret are skipped; any other change, such as
            // glyphs redrawn at other positions, fails.
            if (std::abs(x / ratio - caretX) <= 2)
                continue;
            if (before.pixelColor(x, y) != after.pixelColor(x, y))
                QFAIL(qPrintable(QStringLiteral("the row changed at %1, %2").arg(x).arg(y)));
        }
    }
}

void MemoTest::highlightEndsWhereTheGlyphsEnd() {
    const QStringList lines{QStringLiteral("MMMMMMMMMMMMMMMMMMMM"),
                            QStringLiteral("[1000000300,      1000,       500]"),
                            QStringLiteral("0123456789")};
    m_memo->setPlainText(lines.join(u'\n') + u'\n');
    // The longest line must fit, so each line is exactly one row.
    QVERIFY(m_memo->columns() > lines[1].size());
    QTest::keyClick(m_memo.get(), Qt::Key_A, Qt::ControlModifier);
    const QImage image = Grab();
    const QColor highlight = m_memo->palette().color(QPalette::Highlight);
    const QColor base = m_memo->palette().color(QPalette::Base);
    const qreal ratio = image.devicePixelRatio();
    const int rowHeight = m_memo->fontMetrics().lineSpacing();
    for (int row = 0; row < lines.size(); ++row) {
        const int n = static_cast<int>(lines[row].size());
        const qreal top = kMargin + row * rowHeight;
        const int y = static_cast<int>((top + 0.5) * ratio);
        const int right = RightmostPixel(image, y, [&](QColor c) { return c == highlight; });
        QVERIFY2(std::abs((right + 1) / ratio - GapAt(row, n).x()) <= 1 / ratio,
                 qPrintable(QStringLiteral("row %1 highlighted to %2, its text ends at %3")
                                .arg(row)
                                .arg((right + 1) / ratio)
                                .arg(GapAt(row, n).x())));
        // The last glyph's ink lies inside the highlight, in the last character's cell.
        int ink = -1;
        // From the sample row to the row's bottom, keeps the rightmost pixel that is neither
        // highlight nor base, taken as glyph ink.
        for (int inkY = y; inkY < static_cast<int>((top + rowHeight) * ratio); ++inkY)
            ink = std::max(ink, RightmostPixel(image, inkY, [&](QColor c) {
                               return c != highlight && c != base;
                           }));
        // Ink must end inside the highlight and reach past the last cell's left edge less one
        // pixel, so glyphs and highlight share the same fractional positions.
        QVERIFY2(ink <= right && ink / ratio > GapAt(row, n - 1).x() - 1,
                 qPrintable(QStringLiteral("row %1: ink to %2, highlight to %3")
                                .arg(row)
                                .arg(ink / ratio)
                                .arg((right + 1) / ratio)));
    }
}

void MemoTest::shiftKeysSelect() {
    QString text = QStringLiteral("alpha beta gamma\nsecond line here\n");
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("line %1\n").arg(i, 2, 10, QLatin1Char('0'));
    m_memo->setPlainText(text);
    QTest::keyClick(m_memo.get(), Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(m_memo->firstVisibleRow(), std::int64_t{0});
    // The caret at offset 6, before "beta", anchors the selections that follow.
    QTest::mouseClick(m_memo->viewport(), Qt::LeftButton, {}, At(0, 6));
    const auto keys = [this](Qt::Key key, int times = 1,
                             Qt::KeyboardModifiers modifiers = Qt::ShiftModifier) {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(m_memo.get(), key, modifiers);
        return m_memo->selectedText();
    };
    QCOMPARE(keys(Qt::Key_Right, 4), QStringLiteral("beta"));
    QCOMPARE(keys(Qt::Key_End), QStringLiteral("beta gamma"));
    QCOMPARE(keys(Qt::Key_Left, 2), QStringLiteral("beta gam"));
    // Down keeps column 14: "second line he" is the next line's first 14 characters.
    QCOMPARE(keys(Qt::Key_Down), QStringLiteral("beta gamma\nsecond line he"));
    QCOMPARE(keys(Qt::Key_Home), QStringLiteral("beta gamma\n"));
    // Up from column 0 of row 1 goes before the anchor, so the selection runs backwards over
    // "alpha ".
    QCOMPARE(keys(Qt::Key_Up), QStringLiteral("alpha "));
    QCOMPARE(m_memo->caretPosition(), qsizetype{0});
    QTest::keyClick(m_memo.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("alpha "));
    QCOMPARE(keys(Qt::Key_Right, 1, Qt::NoModifier), QString()); // a plain arrow moves the caret
    QCOMPARE(m_memo->caretPosition(), qsizetype{1});

    // A page down and back, from the fifth column of the line "line 02".
    const qsizetype lines = 34; // the characters before the lines "line NN"
    const auto offset = [lines](int lineNumber, int column) {
        return lines + 8 * lineNumber + column;
    };
    QTest::mouseClick(m_memo->viewport(), Qt::LeftButton, {}, At(4, 5));
    QCOMPARE(m_memo->caretPosition(), offset(2, 5));
    const int page = m_memo->visibleRows();
    // PageDown keeps the column a page of rows down, so exactly 8 * page characters are selected.
    QCOMPARE(keys(Qt::Key_PageDown), text.mid(offset(2, 5), 8 * page));
    // The caret is on row 4 + page; as the last row in view, the first is 4 + page - page + 1 = 5.
    QCOMPARE(m_memo->firstVisibleRow(), std::int64_t{5}); // the caret's row is the last in view
    QCOMPARE(keys(Qt::Key_PageUp), QString());
    // From row 4 a page up passes the top and the caret lands at offset 0.
    QCOMPARE(keys(Qt::Key_PageUp), text.left(offset(2, 5)));
    QCOMPARE(m_memo->firstVisibleRow(), std::int64_t{0});
    QCOMPARE(keys(Qt::Key_End, 1, Qt::ShiftModifier | Qt::ControlModifier), text.mid(offset(2, 5)));
    QTest::keyClick(m_memo.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), text.mid(offset(2, 5)));
}

void MemoTest::proportionalFontIsMeasured() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(13);
    m_memo->setFont(font);
    const QFontMetricsF metrics(m_memo->font());
    // Only a proportional font makes this test measure more than fixed pitch.
    QVERIFY(metrics.horizontalAdvance(u'i') < metrics.horizontalAdvance(u'W'));
    const QString line = QStringLiteral("Willow iii WWW lll Wow, OUT:1798802100 ");
    QString text = QStringLiteral("greeting\n") + line + u'\n';
    QString long_;
    // Grows in 16-character groups until the line measures three viewport widths, so it must wrap.
    while (metrics.horizontalAdvance(long_) < 3 * m_memo->viewport()->width())
        long_ += QStringLiteral("iii WWW mmm lll ");
    text += long_;
    m_memo->setPlainText(text);
    QTest::keyClick(m_memo.get(), Qt::Key_Home, Qt::ControlModifier);

    const auto gap = [&](int row, int column) {
        // x comes from the real advance of the prefix, not a column times one width; y comes from
        // At, which uses only the row height.
        return QPoint(qRound(kMargin + metrics.horizontalAdvance(line.left(column))),
                      At(row, 0).y());
    };
    const int out = static_cast<int>(line.indexOf(QStringLiteral("OUT:")));
    Drag(gap(1, 7), gap(1, out + 9));
    // From column 7 to out + 9: out + 2 characters.
    QCOMPARE(m_memo->selectedText(), line.mid(7, out + 2));
    // Backwards from before the trailing blank to after "OUT:": the ten digits.
    Drag(gap(1, static_cast<int>(line.size()) - 1), gap(1, out + 4));
    QCOMPARE(m_memo->selectedText(), QStringLiteral("1798802100"));

    // The long line wraps where the row is full: no row runs past the edge but for a blank,
    // and a row's first character would not have fitted on the row above.
    const qsizetype start = text.size() - long_.size();
    const qreal edge = m_memo->viewport()->width() - kMargin;
    QVERIFY(m_memo->rowCount() > 2 + 3);
    QRectF previous = m_memo->characterRect(start);
    for (qsizetype i = start + 1; i < text.size(); ++i) {
        const QRectF box = m_memo->characterRect(i);
        if (box.isEmpty())
            break; // below the view
        // Only a blank may hang past the edge; 0.01 absorbs rounding of fractional positions.
        if (text[i] != u' ')
            QVERIFY2(box.right() <= edge + 0.01, qPrintable(QString::number(i - start)));
        // A new row that does not follow a blank broke inside a word, allowed only where the
        // character would have crossed the edge above.
        if (box.top() > previous.top() && text[i - 1] != u' ')
            QVERIFY2(previous.right() + box.width() > edge, qPrintable(QString::number(i - start)));
        previous = box;
    }
}

void MemoTest::accessibleTextHasTheTextAndSelection() {
    const QString second = QStringLiteral("gr") + QChar(0xFC) + QChar(0xDF) + QStringLiteral("e ") +
                           QChar(0x20AC) + QStringLiteral(" ") + QString::fromUcs4(U"\U0001D11E") +
                           QStringLiteral(" end");
    // The first line is 17 characters, so `second` starts at offset 17 in every offset below.
    const QString text = QStringLiteral("Rodozez. Ver 1.0\n") + second + u'\n';
    m_memo->setPlainText(text);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(m_memo.get());
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QVERIFY(accessible->state().readOnly);
    QVERIFY(accessible->state().multiLine);
    QCOMPARE(accessible->text(QAccessible::Value), text);
    QAccessibleTextInterface* textInterface = accessible->textInterface();
    QVERIFY(textInterface);
    QCOMPARE(textInterface->characterCount(), static_cast<int>(text.size()));
    QCOMPARE(textInterface->text(0, static_cast<int>(text.size())), text);
    QCOMPARE(textInterface->text(17, 22), second.left(5));
    QCOMPARE(textInterface->cursorPosition(), static_cast<int>(text.size()));
    QCOMPARE(textInterface->selectionCount(), 0);

    // A selection made with the mouse, read back in UTF-16 offsets.
    Drag(At(1, 2), At(1, 7));
    QCOMPARE(m_memo->selectedText(), second.mid(2, 5));
    QCOMPARE(textInterface->selectionCount(), 1);
    int start = -1;
    int end = -1;
    textInterface->selection(0, &start, &end);
    // Row 1, columns 2 to 7, are offsets 19 and 24; the cursor sits at the release.
    QCOMPARE(start, 17 + 2);
    QCOMPARE(end, 17 + 7);
    QCOMPARE(textInterface->cursorPosition(), 17 + 7);

    // A selection made through the interface, across a character outside the BMP.
    const int clef = 17 + static_cast<int>(second.indexOf(QChar::highSurrogate(0x1D11E)));
    // Two units before to four after covers the clef's whole surrogate pair: six units.
    textInterface->setSelection(0, clef - 2, clef + 4);
    QCOMPARE(m_memo->selectedText(), text.mid(clef - 2, 6));
    textInterface->removeSelection(0);
    QCOMPARE(textInterface->selectionCount(), 0);

    // The box of a character and the character at a point agree.
    for (int offset : {0, 5, 17, 19, 17 + 6}) {
        const QRect box = textInterface->characterRect(offset);
        QVERIFY2(!box.isEmpty(), qPrintable(QString::number(offset)));
        // A point one pixel inside the box's left edge, halfway down, must map back to the same
        // offset.
        QCOMPARE(textInterface->offsetAtPoint(box.topLeft() + QPoint(1, box.height() / 2)), offset);
    }
}

void MemoTest::positionsAndRowsAcrossMixedLines() {
    // Lines of one row and of several, of ASCII and beyond (each character one column of the
    // fixed-pitch font), some outside the BMP.
    const int columns = m_memo->columns();
    const QString umlauts = QStringLiteral("gr") + QChar(0xFC) + QChar(0xDF) + QChar(0x20AC) + u' ';
    const QString clef = QString::fromUcs4(U"\U0001D11E");
    QStringList lines;
    for (int i = 0; i < 12; ++i) {
        // For each i: a short line, i % 3 groups of the six umlaut characters plus i 'x's, i % 4
        // whole rows of 'w's plus i more, about two rows of groups broken at blanks, and the clef
        // line.
        lines << QStringLiteral("line %1").arg(i) << umlauts.repeated(i % 3) + QString(i, u'x')
              << QString(columns * (i % 4) + i, u'w') << umlauts.repeated(columns / 3)
              << clef + QStringLiteral(" end");
    }
    const QString text = lines.join(u'\n');
    m_memo->setPlainText(text);
    // textLength counts UTF-16 units, the clef as two.
    QCOMPARE(m_memo->textLength(), text.size());
    QCOMPARE(m_memo->toPlainText(), text);

    for (qsizetype p = 0; p <= text.size(); ++p) {
        if (p > 0 && text[p - 1].isHighSurrogate())
            continue; // inside a character
        QCOMPARE(m_memo->textRange(0, p), text.left(p));
        QCOMPARE(m_memo->textRange(p, text.size()), text.mid(p));
        // An empty selection at p leaves the caret at p.
        m_memo->setSelection(p, p);
        QCOMPARE(m_memo->caretPosition(), p);
    }

    // Where every row starts: measured lines break where counted ones would.
    std::vector<qsizetype> rowStarts;
    qsizetype lineStart = 0;
    for (const QString& line : lines) {
        for (const qsizetype start : WrapRows(line, columns))
            rowStarts.push_back(lineStart + start);
        // Row starts are shifted by the line's offset in `text`; the + 1 skips its break.
        lineStart += line.size() + 1;
    }
    QCOMPARE(m_memo->rowCount(), static_cast<std::int64_t>(rowStarts.size()));
    // Down a row at a time from the start, the caret stays in the first column.
    m_memo->setSelection(0, 0);
    for (std::size_t row = 0; row < rowStarts.size(); ++row) {
        QCOMPARE(m_memo->caretPosition(), rowStarts[row]);
        // Shift+Down goes to column 0 of the next row and extends the selection from offset 0.
        QTest::keyClick(m_memo.get(), Qt::Key_Down, Qt::ShiftModifier);
    }
    // Down from the last row moves to the end of the text.
    QCOMPARE(m_memo->caretPosition(), text.size());
    QCOMPARE(m_memo->selectedText(), text);
}

} // namespace rodozez

// Creates the application object and runs every test once per global row; the moc include compiles
// this file's slots.
QTEST_MAIN(rodozez::MemoTest)
#include "memo_test.moc"
