#pragma once
// Answering modal windows in widget tests: exec() blocks, so the answer is armed before the
// action that opens the window, and given once the window shows.

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

namespace rodozez::test {

// Calls `act` with the modal window as soon as one shows (polled every 10 ms, about 2 s).
inline void WhenModalShows(std::function<void(QWidget*)> act, int triesLeft = 200) {
    QTimer::singleShot(10, [act = std::move(act), triesLeft]() mutable {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Keys go where the focus is, which the window has only once it is active. A menu
            // that has just closed may hand activation back to its own window, where a user
            // would click the dialog.
            if (!modal->isActiveWindow())
                modal->activateWindow();
            if (!QTest::qWaitForWindowActive(modal))
                qWarning("WhenModalShows: the modal window never became active");
            act(modal);
        } else if (triesLeft > 0)
            WhenModalShows(std::move(act), triesLeft - 1); // not shown yet
    });
}

// Types `path` over whatever the file dialog's name box holds and presses Return, as a user
// would. Returns false when the dialog has no name box.
inline bool TypeFileName(QWidget* fileDialog, const QString& path) {
    auto* edit = fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!edit)
        return false;
    edit->setFocus();
    edit->selectAll();
    for (const QChar ch : path) // any character, not only those with a key of their own
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    // The name box completes what is typed from the folder's files; a suggestion list left
    // open would take the Return, so it is closed first, as a user would close it.
    if (QCompleter* completer = edit->completer(); completer && completer->popup()->isVisible())
        QTest::keyClick(completer->popup(), Qt::Key_Escape);
    QTest::keyClick(edit, Qt::Key_Return);
    return true;
}

} // namespace rodozez::test
