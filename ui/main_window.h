#pragma once
// The main window: the report log and the Log menu, whose Open command runs the summation.

#include <QMainWindow>
#include <QString>

#include <functional>
#include <string>

#include "log_summation.h"
#include "memo.h"

class QAction;
class QFileDialog;
class QMenu;
class QMenuBar;
class QProgressBar;
class QTimer;

namespace rodozez {

class TLoadFirstLastDate;
class TSummaryWindow;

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

    // Shows the bar of a run in progress; hidden but while a run takes a moment.
    QProgressBar* ProgressBar1;

    // The Open command: a file, then a date range, then the run into the memo. Every error that
    // leaves the run is shown in the error box; nothing leaves this function.
    void Open1Click();
    // The Summary command: several logs, then the summary window, made at the first use and
    // kept, with its size and place, until the program ends.
    void Summary1Click();
    TSummaryWindow* SummaryWindow = nullptr;
    // The summary window over `paths`, made if need be: the program's command line, and logs
    // dropped onto this window.
    void OpenSummary(const QStringList& paths);
    // The run of the Open command once its dialogs are answered: the report of `path` from
    // `startDate` to `endDate` into the memo, the error box if the run fails. The run reads on
    // a worker thread; the window paints meanwhile and takes no input until it is over.
    void RunReport(const std::string& path, TDateTime startDate, TDateTime endDate);
    // Whether a run is in progress.
    bool Running() const noexcept { return m_running; }
    // The Exit command: closes the window, which ends the program.
    void Exit1Click();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ChooseFile();
    void PlaceOpenDialog();

    QString m_title;
    TLoadFirstLastDate* m_dateRange = nullptr;
    RunFunction m_run;
    RegionalSettings m_runSettings; // the record the run under way writes with
    QTimer* m_progressDelay;
    bool m_running = false;
    bool m_settingsChanged = false; // during a run: loaded once it is over
    QString m_chosenPath;
    QString m_chosenFilter;
    bool m_shownBefore = false;
};

} // namespace rodozez
