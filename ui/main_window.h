#pragma once
// The main window: the report log and the Log menu, whose Open command runs the summation.

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>
#include <string>

#include "log_summation.h"
#include "memo.h"

class QAction;
class QFileDialog;
class QMenu;
class QMenuBar;

namespace rodozez {

class TLoadFirstLastDate;
class TSummaryWindow;

// The report log as the window shows it: each line is added at the very end with a line break
// after it, and the caret is left at the end. Each line goes straight into the memo's text, but
// the memo lays the run's lines out and brings the end into view once, when the run returns:
// nothing of a run can be seen before then anyway. Flush() does that and must follow every run.
class MemoLog : public ReportLog {
public:
    explicit MemoLog(TMemo& memo) : m_memo(memo) {}
    void Append(std::string_view line) override;
    void Flush();

private:
    TMemo& m_memo;
    bool m_pending = false;
};

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    // What the Open command runs: ParseLogFile, or a stand-in in tests.
    using RunFunction = std::function<void(const std::string& path, TDateTime startDate,
                                           TDateTime endDate, ReportLog& log)>;

    // `applicationTitle` is the caption of the error box.
    explicit TForm1(QString applicationTitle, QWidget* parent = nullptr);
    ~TForm1() override;

    // The date range dialog, created after this window; it must outlive every Open command.
    void SetDateRangeDialog(TLoadFirstLastDate* dialog) noexcept { m_dateRange = dialog; }
    void SetRunFunction(RunFunction run) { m_run = std::move(run); }

    TMemo* Memo;
    QMenuBar* MainMenu1;
    QMenu* Log1;
    QAction* Open1;
    QAction* Summary1;
    QAction* N1;
    QAction* Exit1;
    QFileDialog* OpenDialog;

    // The Open command: a file, then a date range, then the run into the memo. Every error that
    // leaves the run is shown in the error box; nothing leaves this function.
    void Open1Click();
    // The Summary command: several logs, then the summary window, made at the first use and
    // kept, with its size and place, until the program ends.
    void Summary1Click();
    TSummaryWindow* SummaryWindow = nullptr;
    // The Exit command: closes the window, which ends the program.
    void Exit1Click();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ChooseFile();
    void PlaceOpenDialog();

    QString m_title;
    TLoadFirstLastDate* m_dateRange = nullptr;
    RunFunction m_run;
    std::unique_ptr<MemoLog> m_log;
    QString m_chosenPath;
    QString m_chosenFilter;
    bool m_shownBefore = false;
};

} // namespace rodozez
