#include "main_window.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include <chrono>
#include <cstddef>
#include <exception>
#include <string_view>
#include <utility>

#include "date_time_picker.h"
#include "dropped_logs.h"
#include "error_box.h"
#include "load_first_last_date.h"
#include "placement.h"
#include "summary_window.h"
#include "system_regional_settings.h"
#include "worker_run.h"

namespace rodozez {
namespace {

constexpr int kClientWidth = 678;
constexpr int kClientHeight = 319;

// The progress bar shows once a run has taken this long: most runs are over before.
constexpr int kProgressDelay = 250; // ms
// While a run's lines stream in, the report view shows them this often.
constexpr std::chrono::milliseconds kPaintEvery{50};
constexpr int kProgressWidth = 120;
constexpr int kProgressHeight = 12;

const QString kLogFilter = QStringLiteral("MRTG log file (*.log)");
const QString kAnyFilter = QStringLiteral("Any file (*)");

// Fixedsys where the system has it; elsewhere the system's fixed-pitch font, at the same height.
QFont MemoFont() {
    QFont font = QFontDatabase::families().contains(QStringLiteral("Fixedsys"))
                     ? QFont(QStringLiteral("Fixedsys"))
                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(11);
    return font;
}

TMemo* MakeMemo(QWidget* parent) {
    auto* memo = new TMemo(parent); // read-only, wrapping at its edge, without scroll bars
    memo->setObjectName(QStringLiteral("Memo"));
    memo->setAccessibleName(TForm1::tr("Report"));
    memo->setFont(MemoFont());
    // The menu colour, as Qt's style paints its menus.
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, QApplication::palette("QMenu").color(QPalette::Window));
    palette.setColor(QPalette::Text, QApplication::palette("QMenu").color(QPalette::WindowText));
    memo->setPalette(palette);
    // Two greeting lines and a blank one: a run's first line stands on the fourth line.
    memo->setPlainText(QStringLiteral("Rodozez. Ver 1.0\n"
                                      "Im ready to pharse. Open MRTG log file by menu LOG\\OPEN "
                                      "...\n\n"));
    return memo;
}

QFileDialog* MakeOpenDialog(QWidget* parent) {
    auto* dialog = new QFileDialog(parent);
    dialog->setObjectName(QStringLiteral("OpenDialog"));
    // Qt's own dialog, so that it can be placed; the native ones place themselves.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // A name that does not exist, in a folder that does not exist, is handed to the run, which
    // reports it.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters({kLogFilter, kAnyFilter});
    dialog->setSizeGripEnabled(true);
    return dialog;
}

} // namespace

TForm1::TForm1(QString applicationTitle, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                              Qt::MSWindowsFixedSizeDialogHint),
      m_title(std::move(applicationTitle)),
      m_run(
          [this](const std::string& path, TDateTime startDate, TDateTime endDate, ReportLog& log) {
              ParseLogFile(path, startDate, endDate, m_runSettings, log);
          }) {
    setObjectName(QStringLiteral("Form1"));
    // Logs dropped here open in the summary window.
    setAcceptDrops(true);
    setWindowTitle(QStringLiteral("Rodozez Ver 1.0"));

    Memo = MakeMemo(this);
    setCentralWidget(Memo);

    // Over the memo's lower right corner, where the lines of a run come in.
    ProgressBar1 = new QProgressBar(Memo);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 0); // a run does not know how far it has come: busy
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedSize(kProgressWidth, kProgressHeight);
    ProgressBar1->hide();
    m_progressDelay = new QTimer(this);
    m_progressDelay->setSingleShot(true);
    m_progressDelay->setInterval(kProgressDelay);
    m_progressDelay->callOnTimeout(this, [this] {
        ProgressBar1->move(Memo->width() - kProgressWidth - 4,
                           Memo->height() - kProgressHeight - 4);
        ProgressBar1->show();
    });

    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    Log1 = MainMenu1->addMenu(QStringLiteral("&Log"));
    Log1->setObjectName(QStringLiteral("Log1"));
    Open1 = Log1->addAction(QStringLiteral("&Open ..."));
    Open1->setObjectName(QStringLiteral("Open1"));
    Summary1 = Log1->addAction(QStringLiteral("&Summary ..."));
    Summary1->setObjectName(QStringLiteral("Summary1"));
    N1 = Log1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    Exit1 = Log1->addAction(QStringLiteral("&Exit"));
    Exit1->setObjectName(QStringLiteral("Exit1"));
    connect(Open1, &QAction::triggered, this, &TForm1::Open1Click);
    connect(Summary1, &QAction::triggered, this, &TForm1::Summary1Click);
    connect(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);

    OpenDialog = MakeOpenDialog(this);
    OpenDialog->installEventFilter(this);
    m_chosenFilter = kLogFilter;

    const int menuHeight = MainMenu1->isNativeMenuBar() ? 0 : MainMenu1->sizeHint().height();
    setFixedSize(kClientWidth, kClientHeight + menuHeight);
}

TForm1::~TForm1() = default;

void TForm1::Open1Click() {
    if (!ChooseFile())
        return;
    if (m_dateRange == nullptr || m_dateRange->exec() != TLoadFirstLastDate::mrContinue)
        return;
    const TDateTime startDate = m_dateRange->DateTimePicker1->DateTime();
    const TDateTime endDate = m_dateRange->DateTimePicker2->DateTime();
    // The path exactly as the dialog gave it; the file layer converts it for the system.
    const QByteArray path = m_chosenPath.toUtf8();
    RunReport(std::string(path.constData(), static_cast<std::size_t>(path.size())), startDate,
              endDate);
}

void TForm1::RunReport(const std::string& path, TDateTime startDate, TDateTime endDate) {
    if (m_running)
        return; // not reached: no input is taken during a run
    m_running = true;
    // Read here, on the window's thread; a change of settings during the run waits for its end.
    m_runSettings = CurrentRegionalSettings();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_progressDelay->start();
    // Laying out the rows in view costs as much as taking a batch of thousands of lines, so
    // while the lines stream in the report view paints on a clock of its own, not per batch.
    QWidget* const view = Memo->viewport();
    view->setUpdatesEnabled(false);
    QTimer paintClock;
    paintClock.callOnTimeout([view] {
        view->setUpdatesEnabled(true);
        view->repaint();
        view->setUpdatesEnabled(false);
    });
    paintClock.start(kPaintEvery);
    // Whatever way the run ends, the window is itself again before the error box shows.
    const auto end = [this, view, &paintClock] {
        paintClock.stop();
        view->setUpdatesEnabled(true);
        m_progressDelay->stop();
        ProgressBar1->hide();
        QApplication::restoreOverrideCursor();
        m_running = false;
        if (std::exchange(m_settingsChanged, false))
            LoadRegionalSettings();
    };
    // A batch's lines each end in a line break, so the batch is appended whole: one decoding
    // and one layout of the new rows for a few thousand lines. (An incomplete UTF-8 sequence
    // at the end of a line is replaced just as it is when the line is decoded alone: the line
    // break after it is no continuation byte.)
    const auto showLines = [this](const ReportBatch& batch) {
        const std::string_view text = batch.Text();
        Memo->appendUtf8(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    };
    const ReportSize expected = EstimateReportSize(path); // the store grows in a few steps
    Memo->reserve(expected.bytes, expected.lines);
    try {
        RunInWorker([&](ReportLog& log) { m_run(path, startDate, endDate, log); }, showLines);
        end();
    } catch (const std::exception& error) {
        // An exception must not leave a slot that Qt called; this is where a run's errors end.
        // The lines appended before the error are in the memo when the box shows.
        end();
        ShowErrorBox(this, m_title, error.what());
    } catch (...) {
        // Nothing of the program's throws anything else; should a library, the run still ends
        // here and not in Qt's event loop, which cannot carry an exception.
        end();
        ShowErrorBox(this, m_title, "Unknown error");
    }
}

void TForm1::Summary1Click() {
    if (SummaryWindow == nullptr)
        SummaryWindow = new TSummaryWindow(m_title, this);
    SummaryWindow->ChooseAndOpenLogs();
}

void TForm1::OpenSummary(const QStringList& paths) {
    if (paths.isEmpty())
        return;
    if (SummaryWindow == nullptr)
        SummaryWindow = new TSummaryWindow(m_title, this);
    SummaryWindow->OpenLogs(paths);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedLogs(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    const QStringList paths = DroppedLogs(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    // Once the drag is over: the file manager is not kept waiting while the window opens.
    QMetaObject::invokeMethod(
        this, [this, paths] { OpenSummary(paths); }, Qt::QueuedConnection);
}

void TForm1::Exit1Click() {
    close();
}

bool TForm1::ChooseFile() {
    // A cancelled use changes nothing: the dialog opens with the last confirmed choice.
    OpenDialog->selectNameFilter(m_chosenFilter);
    auto* name = OpenDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!m_chosenPath.isEmpty()) {
        OpenDialog->selectFile(m_chosenPath);
        // selectFile() opens the chosen file's folder and offers the name within it. When the
        // folder is gone it cuts the path against a folder it could not open, which leaves a
        // name that another folder would resolve: the whole path is offered then.
        if (name && (!QFileInfo(m_chosenPath).dir().exists() ||
                     OpenDialog->selectedFiles().value(0) != m_chosenPath))
            name->setText(m_chosenPath);
    } else if (name) {
        // Nothing chosen yet: a name typed and abandoned goes. selectFile() cannot empty the
        // box, so the box of Qt's own dialog is emptied directly.
        name->clear();
    }
    if (OpenDialog->exec() != QDialog::Accepted)
        return false;
    const QStringList files = OpenDialog->selectedFiles();
    if (files.isEmpty())
        return false;
    m_chosenPath = files.first();
    m_chosenFilter = OpenDialog->selectedNameFilter();
    return true;
}

void TForm1::PlaceOpenDialog() {
    const QScreen* monitor = screen();
    OpenDialog->move(OpenDialogPosition(monitor->geometry(), OpenDialog->frameGeometry().size()));
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == OpenDialog && event->type() == QEvent::Show)
        PlaceOpenDialog();
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::showEvent(QShowEvent* event) {
    if (!m_shownBefore) {
        m_shownBefore = true;
        move(CentredPosition(screen()->geometry(), frameGeometry().size()));
    }
    QMainWindow::showEvent(event);
}

void TForm1::changeEvent(QEvent* event) {
    // The system announced new regional settings: lines written from now on use them. A run
    // in progress reads the record on its worker thread and writes all its lines with the
    // settings it started with: the record is loaded again once it is over.
    if (event->type() == QEvent::LocaleChange) {
        if (m_running)
            m_settingsChanged = true;
        else
            LoadRegionalSettings();
    }
    QMainWindow::changeEvent(event);
}

} // namespace rodozez
