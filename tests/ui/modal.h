#pragma once
// Answering modal windows in widget tests: exec() blocks, so the answer is armed before the
// action that opens the window, and given once the window shows.
//
// Every answer belongs to the test that armed it: the fixture's cleanup() calls
// EndModalAnswers(), which stops the answers still waiting and fails the test when an answer
// it counted on was never given. An answer left waiting would otherwise poll on into the next
// test and answer that test's window, nested inside that test's own answer.

#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace rodozez::test {

// Whether the test fails when the window never shows: an error box that a run may or may not
// bring is answered if it comes, and not missed if it does not.
enum class Expect { Shows, MayShow };

struct ArmedAnswer {
    QString kind; // the class of window awaited, for messages
    Expect expect = Expect::Shows;
    bool ended = false; // answered, given up or stopped
    QString failure;    // why it was not given; empty when it was or when it may be left out
};

inline std::vector<std::shared_ptr<ArmedAnswer>>& ArmedAnswers() {
    static std::vector<std::shared_ptr<ArmedAnswer>> answers;
    return answers;
}

// Stops every answer still waiting, so none reaches into the next test, and returns what went
// wrong, one line per answer: a window counted on that never showed, or one that showed but
// could not be made active. Empty when every answer was given.
inline QString EndModalAnswers() {
    QString problems;
    for (const std::shared_ptr<ArmedAnswer>& answer : ArmedAnswers()) {
        if (!answer->ended && answer->expect == Expect::Shows)
            answer->failure = QStringLiteral("no %1 showed to be answered").arg(answer->kind);
        answer->ended = true;
        if (!answer->failure.isEmpty())
            problems += answer->failure + u'\n';
    }
    ArmedAnswers().clear();
    return problems;
}

// Makes `window` the active window and keeps it so once the activation changes still queued by
// the platform have been delivered: a menu that has just closed hands activation back to its
// own window on the offscreen platform, where a user would click the dialog. False, at once,
// when the window has closed meanwhile.
inline bool KeepActive(QWidget* window) {
    int stable = 0; // rounds of event delivery through which the window stayed active
    for (int tries = 0; tries < 100 && stable < 3; ++tries) {
        QCoreApplication::processEvents();
        if (!window->isVisible())
            return false;
        if (window->isActiveWindow()) {
            ++stable;
        } else {
            stable = 0;
            window->activateWindow();
            (void)QTest::qWaitForWindowActive(window, 50);
        }
    }
    return stable >= 3;
}

namespace detail {

template <typename Window>
void PollForModal(std::shared_ptr<ArmedAnswer> answer, std::function<void(Window*)> act,
                  int triesLeft) {
    QTimer::singleShot(10, [answer = std::move(answer), act = std::move(act), triesLeft]() mutable {
        if (answer->ended)
            return; // its test has ended
        auto* modal = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (modal && modal->isVisible()) {
            answer->ended = true;
            if (!KeepActive(modal)) {
                answer->failure = QStringLiteral("the %1 never became active").arg(answer->kind);
                // Closed unanswered, so that the test goes on to fail instead of hanging.
                if (modal->isVisible())
                    modal->close();
                return;
            }
            act(modal);
        } else if (triesLeft > 0) {
            PollForModal<Window>(std::move(answer), std::move(act), triesLeft - 1); // not yet
        } else {
            answer->ended = true;
            if (answer->expect == Expect::Shows)
                answer->failure = QStringLiteral("no %1 showed within 2 s").arg(answer->kind);
        }
    });
}

} // namespace detail

// Calls `act` with the modal window as soon as one of kind `Window` shows (polled every 10 ms,
// about 2 s) and is active, so that keys go where its focus is. A dialog closed a moment ago
// may still be the modal one, and one that takes its time to close must not get the answer
// meant for the next.
template <typename Window = QWidget>
void WhenModalShows(std::type_identity_t<std::function<void(Window*)>> act,
                    Expect expect = Expect::Shows) {
    auto answer = std::make_shared<ArmedAnswer>();
    answer->kind = QString::fromLatin1(Window::staticMetaObject.className());
    answer->expect = expect;
    ArmedAnswers().push_back(answer);
    detail::PollForModal<Window>(std::move(answer), std::move(act), 200);
}

// Types `path` over whatever the file dialog's name box holds and presses Return, as a user
// would. Returns false when the dialog has no name box.
inline bool TypeFileName(QWidget* fileDialog, const QString& path) {
    auto* edit = fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!edit)
        return false;
    // The box offers completions from the folder's files in a list that pops up once the folder
    // has been read, at a moment of its own; on the offscreen platform that list takes the
    // activation, and with it the keys. The completions play no part in what is tested.
    edit->setCompleter(nullptr);
    edit->setFocus();
    edit->selectAll();
    for (const QChar ch : path) // any character, not only those with a key of their own
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    QTest::keyClick(edit, Qt::Key_Return);
    return true;
}

} // namespace rodozez::test
