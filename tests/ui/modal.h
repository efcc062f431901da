#pragma once
// Answering modal windows in widget tests: exec() blocks, so the answer is armed before the
// action that opens the window, and given once the window shows.

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <type_traits>
#include <utility>

namespace rodozez::test {

// Makes `window` the active window and keeps it so once the activation changes still queued by
// the platform have been delivered: a menu that has just closed hands activation back to its
// own window on the offscreen platform, where a user would click the dialog.
inline bool KeepActive(QWidget* window) {
    int stable = 0; // rounds of event delivery through which the window stayed active
    for (int tries = 0; tries < 100 && stable < 3; ++tries) {
        QCoreApplication::processEvents();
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

// Calls `act` with the modal window as soon as one of kind `Window` shows (polled every 10 ms,
// about 2 s) and is active, so that keys go where its focus is. A dialog closed a moment ago
// may still be the modal one, and one that takes its time to close must not get the answer
// meant for the next.
template <typename Window = QWidget>
void WhenModalShows(std::type_identity_t<std::function<void(Window*)>> act, int triesLeft = 200) {
    QTimer::singleShot(10, [act = std::move(act), triesLeft]() mutable {
        auto* modal = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (modal && modal->isVisible()) {
            if (!KeepActive(modal))
                qWarning("WhenModalShows: the modal window never became active");
            act(modal);
        } else if (triesLeft > 0) {
            WhenModalShows<Window>(std::move(act), triesLeft - 1); // not shown yet
        }
    });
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
