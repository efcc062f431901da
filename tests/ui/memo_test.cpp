// The report log's view: its text, its word wrap, the end kept in view, selection and copying.
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>

#include <cstdint>
#include <memory>
#include <vector>

#include "memo.h"

namespace rodozez {

using Starts = std::vector<qsizetype>;

class MemoTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void appendKeepsTheTextExactly_data();
    void appendKeepsTheTextExactly();
    void appendUtf8DecodesAtTheEnd();
    void lineByLineIsLaidOutAtTheEnd();
    void manyLinesInOneAppend();
    void wrapRows_data();
    void wrapRows();
    void rowsFollowTheWidth();
    void endStaysInViewAndKeysScroll();
    void dragSelectsAcrossAWrapAndCopies();
    void selectAllAndCopyTakeTheWholeText();
    void contextMenuCopiesAndSelectsAll();
    void typingChangesNothing();

private:
    // The middle of the gap before `column` on the visible row `row`.
    QPoint At(int row, int column) const;
    void Drag(QPoint from, QPoint to);

    std::unique_ptr<TMemo> m_memo;
};

void MemoTest::init() {
    m_memo = std::make_unique<TMemo>();
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(11);
    m_memo->setFont(font);
    m_memo->resize(300, 200);
    m_memo->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_memo.get()));
    QGuiApplication::clipboard()->clear();
}

void MemoTest::cleanup() {
    m_memo.reset();
}

QPoint MemoTest::At(int row, int column) const {
    const QFontMetrics metrics = m_memo->fontMetrics();
    constexpr int kMargin = 2;
    return {kMargin + column * metrics.horizontalAdvance(u'M'),
            kMargin + row * metrics.lineSpacing() + metrics.lineSpacing() / 2};
}

void MemoTest::Drag(QPoint from, QPoint to) {
    QWidget* view = m_memo->viewport();
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    // Sent by hand: the move must carry the held button.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(view->mapToGlobal(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
}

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
    QCOMPARE(m_memo->rowCount(), std::int64_t{1});
}

void MemoTest::appendUtf8DecodesAtTheEnd() {
    m_memo->setPlainText(QStringLiteral("greeting\n"));
    m_memo->appendUtf8("gr\xC3\xBC\xC3\x9F"
                       "e\n"
                       "cut \xC3");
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

void MemoTest::lineByLineIsLaidOutAtTheEnd() {
    m_memo->setPlainText(QStringLiteral("greeting\n\n"));
    const qsizetype greeting = m_memo->toPlainText().size();
    QString want = m_memo->toPlainText();
    for (int i = 0; i < 50; ++i) {
        const QByteArray line = "line " + QByteArray::number(i);
        m_memo->appendUtf8Line(line);
        want += QString::fromLatin1(line) + u'\n';
    }
    m_memo->appendUtf8Line({});
    want += u'\n';
    // Nothing moves before the batch ends, but what reads the text sees all of it.
    QCOMPARE(m_memo->caretPosition(), greeting);
    QCOMPARE(m_memo->firstVisibleRow(), std::int64_t{0});
    QCOMPARE(m_memo->toPlainText(), want);
    QCOMPARE(m_memo->lineCount(), qsizetype{54});
    m_memo->endAppend();
    QCOMPARE(m_memo->caretPosition(), want.size());
    QCOMPARE(m_memo->rowCount(), std::int64_t{54});
    QCOMPARE(m_memo->firstVisibleRow(), 54 - std::int64_t{m_memo->visibleRows()});
    // A further append joins the empty last line.
    m_memo->appendText(QStringLiteral("tail"));
    QCOMPARE(m_memo->toPlainText(), want + QStringLiteral("tail"));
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

void MemoTest::wrapRows_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("columns");
    QTest::addColumn<Starts>("want");
    QTest::newRow("empty") << QString() << 10 << Starts{0};
    QTest::newRow("short") << "abc" << 10 << Starts{0};
    QTest::newRow("exactly the width") << "abcdefghij" << 10 << Starts{0};
    QTest::newRow("one over, no blank") << "abcdefghijk" << 10 << Starts{0, 10};
    QTest::newRow("blanks: after the last that fits")
        << "the quick brown fox jumps" << 10 << Starts{0, 10, 20};
    QTest::newRow("a blank at the edge hangs") << "abcdefghij klm" << 10 << Starts{0, 11};
    QTest::newRow("a word longer than a row")
        << "ab cdefghijklmnopqrstuvwxyz" << 10 << Starts{0, 3, 13, 23};
    QTest::newRow("no blanks") << QString(25, u'x') << 10 << Starts{0, 10, 20};
    QTest::newRow("one column") << "a b" << 1 << Starts{0, 2};
}

void MemoTest::wrapRows() {
    QFETCH(QString, line);
    QFETCH(int, columns);
    QFETCH(Starts, want);
    QCOMPARE(WrapRows(line, columns), want);
    QCOMPARE(CountRows(line, columns), static_cast<int>(want.size()));
}

void MemoTest::rowsFollowTheWidth() {
    const int columns = m_memo->columns();
    m_memo->setPlainText(QString(columns, u'a') + u'\n' + QString(3 * columns, u'b') + u'\n' +
                         QString(columns + 1, u'c'));
    QCOMPARE(m_memo->rowCount(), std::int64_t{1 + 3 + 2});
    // A narrower view counts the rows again when they are next needed.
    const int advance = m_memo->fontMetrics().horizontalAdvance(u'M');
    m_memo->resize(m_memo->width() - columns / 2 * advance, m_memo->height());
    QTRY_VERIFY(m_memo->columns() < columns);
    const int narrower = m_memo->columns();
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
    QTest::keyClick(m_memo.get(), Qt::Key_PageUp);
    QCOMPARE(m_memo->firstVisibleRow(), std::int64_t{0});
    QTest::keyClick(m_memo.get(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(m_memo->firstVisibleRow(), last);
    QTest::keyClick(m_memo.get(), Qt::Key_PageDown);
    QCOMPARE(m_memo->firstVisibleRow(), last);

    // One wheel notch up scrolls by the system's wheel lines.
    QWheelEvent wheel(QPointF(10, 10), QPointF(m_memo->viewport()->mapToGlobal(QPoint(10, 10))),
                      QPoint(), QPoint(0, QWheelEvent::DefaultDeltasPerStep), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_memo->viewport(), &wheel);
    QCOMPARE(m_memo->firstVisibleRow(), last - QApplication::wheelScrollLines());

    // An append brings the end back, even when the view was scrolled away from it.
    m_memo->appendText(QStringLiteral("more\n"));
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

    Drag(At(0, 5), At(1, 3));
    QCOMPARE(m_memo->selectedText(), first.mid(5, columns - 2));
    // Painted in the highlight colour: the top pixel row of a selected cell, not of the others.
    const QImage image = m_memo->viewport()->grab().toImage();
    const QColor highlight = m_memo->palette().color(QPalette::Highlight);
    const int top = At(0, 0).y() - m_memo->fontMetrics().lineSpacing() / 2;
    QCOMPARE(image.pixelColor(At(0, 6).x(), top), highlight);
    QCOMPARE(image.pixelColor(At(1, 2).x(), top + m_memo->fontMetrics().lineSpacing()), highlight);
    QVERIFY(image.pixelColor(At(0, 4).x(), top) != highlight);
    QVERIFY(image.pixelColor(At(1, 4).x(), top + m_memo->fontMetrics().lineSpacing()) != highlight);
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
    QCOMPARE(m_memo->caretPosition(), text.size() + 5);
}

void MemoTest::contextMenuCopiesAndSelectsAll() {
    m_memo->setPlainText(QStringLiteral("one\ntwo"));
    std::unique_ptr<QMenu> menu(m_memo->createStandardContextMenu());
    auto* copy = menu->findChild<QAction*>(QStringLiteral("Copy"));
    auto* selectAll = menu->findChild<QAction*>(QStringLiteral("SelectAll"));
    QVERIFY(copy);
    QVERIFY(selectAll);
    QVERIFY(!copy->isEnabled()); // nothing selected yet
    selectAll->trigger();
    QCOMPARE(m_memo->selectedText(), QStringLiteral("one\ntwo"));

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

} // namespace rodozez

QTEST_MAIN(rodozez::MemoTest)
#include "memo_test.moc"
