/*
 * Lets the user sum one or more logs over chosen dates, by hour, day, week, month, year or the
 * whole range, optionally with billing percentiles and an archive, and shows the outcome as a
 * chart, a table, estimates and per-log errors. Each control change goes through
 * ScheduleRecompute, which queues a single Recompute; Start builds a SummaryRequest from the
 * controls, cancels the previous job, bumps a generation counter and runs the sum on the global
 * thread pool. The job posts its outcome back to the GUI thread, where Finished drops results of
 * older generations and Show hands the shared outcome to the model, the chart and the labels.
 * Choices are kept in QSettings between runs, and the shown outcome can be copied, saved as CSV,
 * saved as an image or printed.
 */
#include "summary_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QSvgGenerator>
#include <QTableView>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "billing_options.h"
#include "date_time_picker.h"
#include "dropped_logs.h"
#include "error_box.h"
#include "logs_dialog.h"
#include "placement.h"
#include "regional_settings.h"
#include "summary_chart.h"
#include "summary_formats.h"
#include "summary_model.h"
#include "zone_calendar.h"

namespace rodozez {

namespace {

// Filters shared by the dialogs; the chart dialog compares the chosen filter with kSvgFilter to
// pick its suffix, so each text must match exactly.
const QString kLogFilter = QStringLiteral("MRTG log file (*.log)");
const QString kCsvFilter = QStringLiteral("CSV file (*.csv)");
const QString kAnyFilter = QStringLiteral("Any file (*)");
const QString kPngFilter = QStringLiteral("PNG image (*.png)");
const QString kSvgFilter = QStringLiteral("SVG image (*.svg)");
const QString kArchiveFilter = QStringLiteral("Rodozez archive (*.db *.sqlite *.sqlite3)");

// The display format is taken once here and again in changeEvent when the regional settings
// change.
TDateEdit* MakeDateEdit(QWidget* parent, const QString& name) {
    auto* edit = new TDateEdit(parent);
    edit->setObjectName(name);
    // The date range dialog's format, so that both ask for dates alike.
    edit->setDisplayFormat(PickerDateFormat(CurrentRegionalSettings()));
    // The years the zones' calendars know.
    edit->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
    return edit;
}

// Each dialog is kept by the window and reused with exec(), so the folder and file chosen last are
// offered again next time.
QFileDialog* MakeFileDialog(QWidget* parent, const QString& name, QFileDialog::AcceptMode mode,
                            const QStringList& filters) {
    auto* dialog = new QFileDialog(parent);
    dialog->setObjectName(name);
    // Qt's own dialog, so that it can be placed as the Open command's is.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(mode);
    dialog->setNameFilters(filters);
    dialog->setSizeGripEnabled(true);
    return dialog;
}

// The label's mnemonic moves the focus to its buddy; for a date field the window also filters the
// label's events, and eventFilter turns the Shortcut event into selecting the date's first
// section.
QLabel* MakeLabel(QWidget* parent, const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    if (qobject_cast<TDateEdit*>(buddy))
        label->installEventFilter(parent); // its mnemonic selects the date's first field
    return label;
}

// The summary window is a window of its own to assistive tools, as a main window or a dialog is;
// a plain widget would pass for a pane of the window that owns it.
QAccessibleInterface* SummaryWindowAccessible(const QString& className, QObject* object) {
    // Matched by the name Qt reports for the class, which includes the namespace; any other object
    // gets nullptr, so Qt's other factories and its defaults handle it.
    if (className == QLatin1String("rodozez::TSummaryWindow") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

TSummaryWindow::TSummaryWindow(QString applicationTitle, QWidget* owner)
    : QWidget(owner, Qt::Window), m_title(std::move(applicationTitle)), m_owner(owner),
      m_cancel(std::make_shared<std::atomic<bool>>(false)) {
    setObjectName(QStringLiteral("SummaryWindow"));
    // The factory is installed once per process, however many windows are made: the static's
    // initializer runs only on the first construction.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(SummaryWindowAccessible);
        return true;
    }();
    (void)accessibleInstalled;
    setWindowTitle(QStringLiteral("Summary"));
    // The main window alone decides when the program ends.
    setAttribute(Qt::WA_QuitOnClose, false);

    FromDate = MakeDateEdit(this, QStringLiteral("FromDate"));
    ToDate = MakeDateEdit(this, QStringLiteral("ToDate"));
    // The range starts as the last 30 days up to today; LoadChoices does not restore dates, and
    // opening logs replaces them with the days the logs cover.
    const QDate today = QDate::currentDate();
    FromDate->setDate(today.addDays(-30));
    ToDate->setDate(today);

    ZoneBox = new QComboBox(this);
    ZoneBox->setObjectName(QStringLiteral("ZoneBox"));
    ZoneBox->setAccessibleName(tr("Time zone"));
    // The item data, not the text, is what ChosenZone passes to FindZone and what SaveChoices
    // stores: "UTC", "local" or a zone ID.
    ZoneBox->addItem(QStringLiteral("UTC"), QStringLiteral("UTC"));
    ZoneBox->addItem(tr("System (%1)").arg(QString::fromUtf8(QTimeZone::systemTimeZoneId())),
                     QStringLiteral("local"));
    // Any zone the command line takes, found by typing part of its name ("Ber" finds
    // Europe/Berlin); only a zone of the list is ever chosen.
    for (const QByteArray& id : QTimeZone::availableTimeZoneIds()) {
        const QString name = QString::fromUtf8(id);
        // UTC is already the first item, so the system's list does not add it twice.
        if (name != QLatin1String("UTC"))
            ZoneBox->addItem(name, name);
    }
    ZoneBox->setEditable(true);
    // Typing only searches the list; NoInsert keeps a typed name from being added as a new zone.
    ZoneBox->setInsertPolicy(QComboBox::NoInsert);
    ZoneBox->setMaxVisibleItems(20);
    ZoneBox->setMinimumContentsLength(22);
    ZoneBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The completer works on the combo box's own model, so a match it offers is always one of the
    // items.
    auto* zones = new QCompleter(ZoneBox->model(), ZoneBox);
    zones->setCaseSensitivity(Qt::CaseInsensitive);
    zones->setFilterMode(Qt::MatchContains);
    zones->setCompletionMode(QCompleter::PopupCompletion);
    ZoneBox->setCompleter(zones);
    // A name that is no zone gives way to the zone chosen.
    connect(ZoneBox->lineEdit(), &QLineEdit::editingFinished, ZoneBox, [this] {
        // The current index has not changed, so putting its text back starts no recompute.
        if (ZoneBox->findText(ZoneBox->currentText()) < 0)
            ZoneBox->setEditText(ZoneBox->itemText(ZoneBox->currentIndex()));
    });

    ByBox = new QComboBox(this);
    ByBox->setObjectName(QStringLiteral("ByBox"));
    ByBox->setAccessibleName(tr("Totals by"));
    // The items appear in this order, which is not the enum's order; each item's data is the
    // enum's integer value, which is also what the settings store.
    for (const auto& [text, by] :
         {std::pair{tr("Hour"), SummaryBy::Hour}, std::pair{tr("Day"), SummaryBy::Day},
          std::pair{tr("Week"), SummaryBy::Week}, std::pair{tr("Month"), SummaryBy::Month},
          std::pair{tr("Year"), SummaryBy::Year},
          std::pair{tr("Whole range"), SummaryBy::WholeRange}})
        ByBox->addItem(text, QVariant::fromValue(static_cast<int>(by)));
    ByBox->setCurrentIndex(ByBox->findData(static_cast<int>(SummaryBy::Day)));

    BillingDaySpin = new QSpinBox(this);
    BillingDaySpin->setObjectName(QStringLiteral("BillingDaySpin"));
    // Up to 31; as the tool tip says, a shorter month starts on its last day instead.
    BillingDaySpin->setRange(1, 31);
    BillingDaySpin->setAccessibleName(tr("Billing day"));
    BillingDaySpin->setToolTip(
        tr("Months start on this day; in a shorter month, on its last day."));
    PercentileCheck = new QCheckBox(tr("&Percentile:"), this);
    PercentileCheck->setObjectName(QStringLiteral("PercentileCheck"));
    PercentileCheck->setToolTip(
        tr("Give each period the percentile of its rates, sampled every 5 minutes, as "
           "providers bill them."));
    PercentileSpin = new QDoubleSpinBox(this);
    PercentileSpin->setObjectName(QStringLiteral("PercentileSpin"));
    PercentileSpin->setAccessibleName(tr("Percentile"));
    // One decimal, matching how ChosenRequest writes the value before parsing it.
    PercentileSpin->setRange(0.1, 100);
    PercentileSpin->setDecimals(1);
    PercentileSpin->setValue(95);
    CombineCheck = new QCheckBox(tr("Co&mbine logs as one bill"), this);
    CombineCheck->setObjectName(QStringLiteral("CombineCheck"));
    CombineCheck->setToolTip(tr("Sum all the logs as one bill: bytes and rates added period by "
                                "period."));
    ArchiveButton = new QPushButton(tr("&Archive..."), this);
    ArchiveButton->setObjectName(QStringLiteral("ArchiveButton"));
    ArchiveButton->setToolTip(tr("Read the rows a collector kept in an archive, and the logs' "
                                 "rows for the seconds it lacks."));
    ArchiveLabel = new QLabel(this);
    ArchiveLabel->setObjectName(QStringLiteral("ArchiveLabel"));
    ArchiveLabel->setTextFormat(Qt::PlainText);
    ClearArchiveButton = new QPushButton(tr("C&lear"), this);
    ClearArchiveButton->setObjectName(QStringLiteral("ClearArchiveButton"));
    ClearArchiveButton->setAccessibleName(tr("Clear the archive"));
    ClearArchiveButton->setToolTip(tr("Read the logs alone."));
#ifndef RODOZEZ_ARCHIVE
    // This build reads no archive.
    ArchiveButton->hide();
    // With no archive build, m_archive stays empty from LoadChoices, so the hidden label and
    // button are never needed.
    ArchiveLabel->hide();
    ClearArchiveButton->hide();
#endif

    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    // A line of its own under the controls, wrapped: its passing texts are read whole in any
    // language and never widen the window the user has sized.
    StatusLabel->setWordWrap(true);
    // At least one line high, so the layout does not jump when the status is cleared.
    StatusLabel->setMinimumHeight(StatusLabel->fontMetrics().height());
    SaveButton = new QPushButton(tr("&Save as CSV..."), this);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    // Enabled by Show once there are results, and disabled again whenever a new sum starts.
    SaveButton->setEnabled(false);

    auto* controls = new QHBoxLayout;
    controls->addWidget(MakeLabel(this, tr("&From:"), FromDate));
    controls->addWidget(FromDate);
    controls->addWidget(MakeLabel(this, tr("&To:"), ToDate));
    controls->addWidget(ToDate);
    controls->addSpacing(12);
    controls->addWidget(MakeLabel(this, tr("&Zone:"), ZoneBox));
    controls->addWidget(ZoneBox);
    controls->addSpacing(12);
    controls->addWidget(MakeLabel(this, tr("&By:"), ByBox));
    controls->addWidget(ByBox);
    controls->addStretch(1);
    controls->addWidget(SaveButton);

    auto* billing = new QHBoxLayout;
    // Kept as a member so that UpdateBillingControls can disable the label together with the spin
    // box.
    m_billingDayLabel = MakeLabel(this, tr("Billing &day:"), BillingDaySpin);
    billing->addWidget(m_billingDayLabel);
    billing->addWidget(BillingDaySpin);
    billing->addSpacing(12);
    billing->addWidget(PercentileCheck);
    billing->addWidget(PercentileSpin);
    billing->addSpacing(12);
    billing->addWidget(CombineCheck);
    billing->addSpacing(12);
    billing->addWidget(ArchiveButton);
    billing->addWidget(ArchiveLabel);
    billing->addWidget(ClearArchiveButton);
    billing->addStretch(1);

    EstimateLabel = new QLabel(this);
    EstimateLabel->setObjectName(QStringLiteral("EstimateLabel"));
    EstimateLabel->setWordWrap(true);
    // Selectable so that an estimate can be copied from the label.
    EstimateLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    EstimateLabel->hide();

    ErrorList = new QListWidget(this);
    ErrorList->setObjectName(QStringLiteral("ErrorList"));
    // Hidden until Show finds a log with an error.
    ErrorList->hide();

    Chart = new TSummaryChart(this);
    Chart->setObjectName(QStringLiteral("Chart"));
    Chart->setAccessibleName(tr("Chart of the totals"));

    Model = new SummaryModel(this);
    SortModel = new SummarySortModel(this);
    // The grid shows the sorted proxy, which sorts by the model's plain values and keeps the
    // totals row last.
    SortModel->setSourceModel(Model);
    SortModel->setSortRole(SummaryModel::SortRole);
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setModel(SortModel);
    Grid->setSortingEnabled(true);
    Grid->sortByColumn(-1, Qt::AscendingOrder); // the model's own order until a header is clicked
    // Tab goes on to the next control, as everywhere else in the window; the arrow keys move
    // between the cells.
    Grid->setTabKeyNavigation(false);
    Grid->setAccessibleName(tr("Totals"));
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Grid->setWordWrap(false);
    Grid->verticalHeader()->hide();
    // Rows as high as their text, so that a month of days fits in view.
    Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 6);
    Grid->horizontalHeader()->setStretchLastSection(true);
    // A long log name gives up its middle before the figures leave the view.
    Grid->setTextElideMode(Qt::ElideMiddle);
    // The viewport's resize events call FitColumns through eventFilter.
    Grid->viewport()->installEventFilter(this);
    Copy1 = new QAction(tr("&Copy"), Grid);
    Copy1->setObjectName(QStringLiteral("Copy1"));
    Copy1->setShortcut(QKeySequence::Copy);
    // Ctrl+C copies rows only while the focus is in the grid, leaving the date fields and combo
    // boxes their own copy.
    Copy1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Grid->addAction(Copy1);
    Copy2 = new QAction(tr("Copy as &Numbers"), Grid);
    Copy2->setObjectName(QStringLiteral("Copy2"));
    // Copies the same rows with plain numbers, in the form PlainCellText gives them.
    Copy2->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    Copy2->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Grid->addAction(Copy2);
    Grid->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(Chart);
    splitter->addWidget(Grid);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    // Neither the chart nor the table can be dragged shut; they start with equal heights.
    splitter->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addLayout(billing);
    layout->addWidget(StatusLabel);
    layout->addWidget(EstimateLabel);
    layout->addWidget(ErrorList);
    // The splitter takes all height left over by the controls and labels.
    layout->addWidget(splitter, 1);

    // Parented to the owner when there is one; the event filter places it on the owner's screen
    // when it is shown.
    LogsDialog = new TLogsDialog(owner ? owner : this);
    LogsDialog->setObjectName(QStringLiteral("LogsDialog"));
    LogsDialog->setNameFilters({kLogFilter, kAnyFilter});
    LogsDialog->setSizeGripEnabled(true);
    LogsDialog->installEventFilter(this);
    CsvDialog = MakeFileDialog(this, QStringLiteral("CsvDialog"), QFileDialog::AcceptSave,
                               {kCsvFilter, kAnyFilter});
    // A name typed without a suffix gets ".csv".
    CsvDialog->setDefaultSuffix(QStringLiteral("csv"));
    CsvDialog->installEventFilter(this);
    ChartDialog = MakeFileDialog(this, QStringLiteral("ChartDialog"), QFileDialog::AcceptSave,
                                 {kPngFilter, kSvgFilter});
    ChartDialog->setDefaultSuffix(QStringLiteral("png"));
    // Keeps the default suffix in step with the chosen filter, so a name typed without a suffix is
    // written in the format chosen, since WriteChart decides by the name's ending.
    connect(ChartDialog, &QFileDialog::filterSelected, ChartDialog, [this](const QString& filter) {
        ChartDialog->setDefaultSuffix(filter == kSvgFilter ? QStringLiteral("svg")
                                                           : QStringLiteral("png"));
    });
    ChartDialog->installEventFilter(this);
    ArchiveDialog = MakeFileDialog(this, QStringLiteral("ArchiveDialog"), QFileDialog::AcceptOpen,
                                   {kArchiveFilter, kAnyFilter});
    // Only one file that exists can be chosen as the archive.
    ArchiveDialog->setFileMode(QFileDialog::ExistingFile);
    ArchiveDialog->installEventFilter(this);
    SaveChart1 = new QAction(tr("Save Chart as &Image..."), Chart);
    SaveChart1->setObjectName(QStringLiteral("SaveChart1"));
    Chart->addAction(SaveChart1);
    Chart->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(SaveChart1, &QAction::triggered, this, &TSummaryWindow::SaveChart1Click);
    PrintChart1 = new QAction(tr("&Print Chart..."), Chart);
    PrintChart1->setObjectName(QStringLiteral("PrintChart1"));
    PrintChart1->setShortcut(QKeySequence::Print);
    // The action sits in the chart's context menu, but its shortcut works from anywhere in the
    // window.
    PrintChart1->setShortcutContext(Qt::WindowShortcut);
    Chart->addAction(PrintChart1);
    connect(PrintChart1, &QAction::triggered, this, &TSummaryWindow::PrintChart1Click);

    // Every control that changes the request schedules a recompute; these connections are made
    // before LoadChoices, but ScheduleRecompute does nothing while no logs are open.
    connect(FromDate, &QDateEdit::dateChanged, this, &TSummaryWindow::ScheduleRecompute);
    connect(ToDate, &QDateEdit::dateChanged, this, &TSummaryWindow::ScheduleRecompute);
    connect(ZoneBox, &QComboBox::currentIndexChanged, this, &TSummaryWindow::ScheduleRecompute);
    connect(ByBox, &QComboBox::currentIndexChanged, this, &TSummaryWindow::ScheduleRecompute);
    // The By and Percentile controls also decide which billing controls are enabled.
    connect(ByBox, &QComboBox::currentIndexChanged, this, &TSummaryWindow::UpdateBillingControls);
    connect(BillingDaySpin, &QSpinBox::valueChanged, this, &TSummaryWindow::ScheduleRecompute);
    connect(PercentileCheck, &QCheckBox::toggled, this, &TSummaryWindow::ScheduleRecompute);
    connect(PercentileCheck, &QCheckBox::toggled, this, &TSummaryWindow::UpdateBillingControls);
    connect(PercentileSpin, &QDoubleSpinBox::valueChanged, this,
            &TSummaryWindow::ScheduleRecompute);
    connect(CombineCheck, &QCheckBox::toggled, this, &TSummaryWindow::ScheduleRecompute);
    connect(ArchiveButton, &QPushButton::clicked, this, &TSummaryWindow::ArchiveButtonClick);
    connect(ClearArchiveButton, &QPushButton::clicked, this,
            &TSummaryWindow::ClearArchiveButtonClick);
    connect(SaveButton, &QPushButton::clicked, this, &TSummaryWindow::SaveButtonClick);
    // Ctrl+S saves, Esc and Ctrl+W close the window, from anywhere in it.
    Save1 = new QAction(tr("Save as CSV"), this);
    Save1->setObjectName(QStringLiteral("Save1"));
    Save1->setShortcut(QKeySequence::Save);
    Save1->setShortcutContext(Qt::WindowShortcut);
    addAction(Save1);
    // Ctrl+S only saves when the button would, that is while results are shown and no new sum is
    // running.
    connect(Save1, &QAction::triggered, this, [this] {
        if (SaveButton->isEnabled())
            SaveButtonClick();
    });
    Close1 = new QAction(tr("Close"), this);
    Close1->setObjectName(QStringLiteral("Close1"));
    Close1->setShortcuts(
        {QKeySequence(Qt::Key_Escape), QKeySequence::Close, QKeySequence(Qt::CTRL | Qt::Key_W)});
    Close1->setShortcutContext(Qt::WindowShortcut);
    addAction(Close1);
    connect(Close1, &QAction::triggered, this, &QWidget::close);
    connect(Copy1, &QAction::triggered, this, &TSummaryWindow::Copy1Click);
    connect(Copy2, &QAction::triggered, this, &TSummaryWindow::Copy2Click);

    // Logs dropped here open in place of those shown.
    setAcceptDrops(true);
    // The SaveChoices connections are made after loading, so that setting one control from the
    // settings does not write the other controls' defaults back before they are loaded in turn.
    LoadChoices();
    UpdateBillingControls();
    connect(ZoneBox, &QComboBox::currentIndexChanged, this, &TSummaryWindow::SaveChoices);
    connect(ByBox, &QComboBox::currentIndexChanged, this, &TSummaryWindow::SaveChoices);
    connect(BillingDaySpin, &QSpinBox::valueChanged, this, &TSummaryWindow::SaveChoices);
    connect(PercentileCheck, &QCheckBox::toggled, this, &TSummaryWindow::SaveChoices);
    connect(PercentileSpin, &QDoubleSpinBox::valueChanged, this, &TSummaryWindow::SaveChoices);
    connect(CombineCheck, &QCheckBox::toggled, this, &TSummaryWindow::SaveChoices);

    // Wide enough for a log's name beside the five figures of a row.
    resize(1040, 640);
}

// The flag is shared with any running job, which holds its own pointer to it, so the job can still
// read it after the window is gone.
TSummaryWindow::~TSummaryWindow() {
    // A sum still under way stops at its next log; its results go nowhere.
    m_cancel->store(true);
}

// Returns true only for an accepted, non-empty choice; it stores and saves the paths but starts no
// sum, which is left to the caller.
bool TSummaryWindow::ChooseLogs() {
    if (LogsDialog->exec() != QDialog::Accepted)
        return false;
    const QStringList files = static_cast<TLogsDialog*>(LogsDialog)->ChosenFiles();
    if (files.isEmpty())
        return false;
    m_paths = files;
    SaveChoices();
    return true;
}

void TSummaryWindow::ChooseAndOpenLogs() {
    if (ChooseLogs())
        OpenLogs(m_paths);
}

// Called from the chooser and, queued, from a drop; the title names the one log or counts them in
// the locale's digits.
void TSummaryWindow::OpenLogs(const QStringList& paths) {
    m_paths = paths;
    SaveChoices();
    setWindowTitle(paths.size() == 1
                       ? tr("Summary of %1").arg(QFileInfo(paths.first()).fileName())
                       : tr("Summary of %1 logs").arg(QLocale().toString(paths.size())));
    // The days the logs cover become the range, and the view over them comes from the same
    // reading of the logs.
    Start(ChosenRequest(), true);
    // Shows, raises and activates the window, which may have been hidden or behind the main
    // window.
    show();
    raise();
    activateWindow();
}

QTimeZone TSummaryWindow::ChosenZone() const {
    try {
        // The item data is "UTC", "local" or an ID from the system's list.
        return FindZone(ZoneBox->currentData().toString().toStdString());
    } catch (const ZoneError&) {
        return QTimeZone::utc(); // a zone the system listed but cannot load
    }
}

SummaryBy TSummaryWindow::ChosenBy() const {
    return static_cast<SummaryBy>(ByBox->currentData().toInt());
}

// Several changes in one pass of the event loop, such as both dates, give one recompute; the flag
// is cleared just before Recompute runs, so a change made while it runs queues another.
void TSummaryWindow::ScheduleRecompute() {
    if (m_recomputeQueued || m_paths.isEmpty())
        return;
    m_recomputeQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_recomputeQueued = false;
            Recompute();
        },
        Qt::QueuedConnection);
}

void TSummaryWindow::Recompute() {
    // The dates stay as the user set them; only opening logs fits them to the logs.
    Start(ChosenRequest(), false);
}

SummaryRequest TSummaryWindow::ChosenRequest() const {
    SummaryRequest request;
    request.paths = m_paths;
    request.by = ChosenBy();
    request.zone = ChosenZone();
    // The range is the zone's whole days from From to To.
    request.range = WholeDays(FromDate->date(), ToDate->date(), request.zone);
    // As the command line takes them: a billing day only by month.
    if (request.by == SummaryBy::Month)
        request.billingDay = BillingDaySpin->value();
    if (PercentileCheck->isChecked()) {
        try {
            // The spin box's value is written with its own decimals and read by ReadPercentile, so
            // the percentile is read from text as the command line reads it: 95 becomes "95.0".
            request.percentile = ReadPercentile(
                QString::number(PercentileSpin->value(), 'f', PercentileSpin->decimals())
                    .toStdString());
        } catch (const std::invalid_argument&) {
            // The spin box holds no other value.
        }
    }
    request.combine = CombineCheck->isChecked();
    // Empty when no archive is chosen.
    request.archive = m_archive;
    return request;
}

// Called when By or Percentile changes, from the constructor after the choices are loaded, and
// after the archive changes.
void TSummaryWindow::UpdateBillingControls() {
    const bool byMonth = ChosenBy() == SummaryBy::Month;
    BillingDaySpin->setEnabled(byMonth);
    m_billingDayLabel->setEnabled(byMonth);
    PercentileSpin->setEnabled(PercentileCheck->isChecked());
    // The label shows only the file's name; the tool tip gives the whole path with the platform's
    // separators, and is empty without an archive.
    ArchiveLabel->setText(m_archive.isEmpty() ? tr("No archive") : QFileInfo(m_archive).fileName());
    ArchiveLabel->setToolTip(QDir::toNativeSeparators(m_archive));
    ClearArchiveButton->setEnabled(!m_archive.isEmpty());
}

void TSummaryWindow::ArchiveButtonClick() {
    // The dialog opens on the archive in use, so choosing again starts from it.
    if (!m_archive.isEmpty())
        ArchiveDialog->selectFile(m_archive);
    if (ArchiveDialog->exec() != QDialog::Accepted)
        return;
    const QStringList files = ArchiveDialog->selectedFiles();
    if (files.isEmpty())
        return;
    // The file mode allows one file, so the first is the choice.
    m_archive = files.first();
    UpdateBillingControls();
    SaveChoices();
    ScheduleRecompute();
}

void TSummaryWindow::ClearArchiveButtonClick() {
    if (m_archive.isEmpty())
        return;
    m_archive.clear();
    UpdateBillingControls();
    SaveChoices();
    ScheduleRecompute();
    ArchiveButton->setFocus(); // the button just pressed is disabled now
}

void TSummaryWindow::Start(SummaryRequest request, bool fitDates) {
    // The sum before this one is of no use any more: it stops at its next log.
    m_cancel->store(true);
    // A fresh flag for the new job; reusing the old one, already set, would stop the new job at
    // once.
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    // The generation lets Finished drop results of a job that finished after a newer one was
    // started.
    const std::uint64_t generation = ++m_generation;
    m_computing = true;
    SaveButton->setEnabled(false);
    StatusLabel->setText(tr("Summing..."));

    // The job captures by value: the request, its own copy of the cancel flag, and a QPointer,
    // since the window may be destroyed while it runs.
    QThreadPool::globalInstance()->start([request = std::move(request), cancel = m_cancel,
                                          self = QPointer<TSummaryWindow>(this), generation,
                                          fitDates] {
        OpenedLogs opened;
        // Opening logs also asks for the days the logs cover; a recompute only needs the outcome
        // and leaves `days` as constructed.
        if (fitDates)
            opened = SummarizeOpenedLogs(request, *cancel);
        else
            opened.outcome = SummarizeLogs(request, *cancel);
        // A cancelled job posts nothing back, so Finished never sees its partial outcome.
        if (cancel->load())
            return;
        // Held as a shared pointer to const, so the model, the chart and the window can all keep
        // the same outcome.
        auto outcome = std::make_shared<const SummaryOutcome>(std::move(opened.outcome));
        // Back on the window's thread; the window may be gone by then.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, outcome = std::move(outcome), days = opened.days]() mutable {
                if (self)
                    self->Finished(generation, std::move(outcome), days);
            },
            Qt::QueuedConnection);
    });
}

void TSummaryWindow::Finished(std::uint64_t generation,
                              std::shared_ptr<const SummaryOutcome> outcome,
                              const CoveredDays& days) {
    if (generation != m_generation)
        return; // a later change started a newer sum
    // The dates move only when the job reported covered days, which happens only when logs were
    // opened.
    if (days.first.isValid()) {
        // The outcome is over the logs' newest months already: the dates follow it quietly.
        const QSignalBlocker fromBlocker(FromDate);
        // Blocking both fields keeps the new dates from scheduling a recompute of the outcome that
        // has just arrived.
        const QSignalBlocker toBlocker(ToDate);
        // From becomes the later of the first covered day and the first of the month holding
        // oldestLast: with the logs covering from the 3rd of one month and oldestLast on the 20th
        // of a later month, From is the 1st of that later month.
        FromDate->setDate(
            std::max(days.first, QDate(days.oldestLast.year(), days.oldestLast.month(), 1)));
        ToDate->setDate(days.last);
    }
    // m_computing is cleared before Show, which enables the Save button.
    m_computing = false;
    Show(std::move(outcome));
}

// Also called by changeEvent with the same outcome, so that the model and chart rebuild their
// texts in the new locale.
void TSummaryWindow::Show(std::shared_ptr<const SummaryOutcome> outcome) {
    m_shown = std::move(outcome);
    Model->SetOutcome(m_shown);
    Chart->SetOutcome(m_shown);
    // With one log the log column repeats the same name on every row, so it is hidden.
    Grid->setColumnHidden(SummaryModel::LogColumn, Model->SummedLogCount() <= 1);
    for (const int column : {SummaryModel::InRateColumn, SummaryModel::OutRateColumn,
                             SummaryModel::SumRateColumn, SummaryModel::ResolutionColumn})
        Grid->setColumnHidden(column, !Model->HasPercentile());
    // Columns are fitted after the hiding above, so that only visible columns count towards the
    // width.
    FitColumns();
    Grid->scrollToTop(); // new results are read from their first period

    ErrorList->clear();
    for (const LogOutcome& log : m_shown->logs) {
        if (!log.error.isEmpty())
            ErrorList->addItem(log.path + QStringLiteral(": ") + log.error);
    }
    // As high as its lines, up to four; more scroll.
    const int lines = std::min(ErrorList->count(), 4);
    // The height is the rows shown plus the frame on both sides and two pixels; the first row's
    // height stands for all of them.
    if (lines > 0)
        ErrorList->setFixedHeight(lines * ErrorList->sizeHintForRow(0) +
                                  2 * ErrorList->frameWidth() + 2);
    ErrorList->setVisible(lines > 0);

    ShowEstimates();
    const SummaryRange& range = m_shown->request.range;
    // A range that ends before it starts is reported; otherwise the "Summing..." text is cleared.
    if (range.start && range.end && *range.start >= *range.end)
        StatusLabel->setText(tr("The range is empty: To is before From."));
    else
        StatusLabel->clear();
    SaveButton->setEnabled(true);
    emit ResultsShown();
}

void TSummaryWindow::ShowEstimates() {
    // What the running period comes to, as the command line's table says under a log's block.
    const QLocale locale;
    QStringList lines;
    // Names are only put before the estimates when there is more than one log.
    const bool named = m_shown->logs.size() > 1;
    for (const LogOutcome& log : m_shown->logs) {
        if (!log.estimate)
            continue;
        const RowEstimate& estimate = *log.estimate;
        // A missing figure reads "unknown" here, where BytesText would say "too large" for
        // std::nullopt.
        const auto bytes = [&locale](const std::optional<std::int64_t>& value) {
            return value ? BytesText(locale, value) : tr("unknown");
        };
        // The period is named as the table names it, from the estimate's start and length.
        const QString period =
            PeriodName(locale, m_shown->request.zone, m_shown->request.by, estimate.periodStart,
                       estimate.periodStart + estimate.periodSeconds);
        QString line = tr("Estimate for the whole of %1: in %2, out %3")
                           .arg(period, bytes(estimate.inBytes), bytes(estimate.outBytes));
        if (named)
            line = QFileInfo(log.path).fileName() + QStringLiteral(": ") + line;
        lines << line;
    }
    // A few lines at most; all of them in the tool tip.
    constexpr int kShown = 3;
    QStringList shown = lines.mid(0, kShown);
    // With five estimates, three are shown and the fourth line reads "and 2 more logs' estimates
    // (in the tool tip)".
    if (lines.size() > kShown)
        shown << tr("and %1 more logs' estimates (in the tool tip)")
                     .arg(locale.toString(lines.size() - kShown));
    EstimateLabel->setText(shown.join(u'\n'));
    // The tool tip is only set when lines were left out of the label.
    EstimateLabel->setToolTip(lines.size() > kShown ? lines.join(u'\n') : QString());
    EstimateLabel->setVisible(!lines.isEmpty());
}

void TSummaryWindow::FitColumns() {
    // What each column needs, the last one too, before it stretches over what is left.
    QHeaderView* header = Grid->horizontalHeader();
    // Stretching is off while measuring, so that the last column gets its content width rather
    // than the width left over.
    header->setStretchLastSection(false);
    Grid->resizeColumnsToContents();
    int total = 0;
    for (int column = 0; column < SummaryModel::kColumnCount; ++column) {
        if (!Grid->isColumnHidden(column))
            total += Grid->columnWidth(column);
    }
    // The room left beside the vertical scroll bar, shown or about to be for these rows.
    int room = Grid->viewport()->width();
    // All rows at the default height; when they overflow the viewport and the scroll bar is not
    // shown yet, its width is taken off the room because it is about to appear.
    const int rowsHeight = Grid->model()->rowCount() * Grid->verticalHeader()->defaultSectionSize();
    if (!Grid->verticalScrollBar()->isVisible() && rowsHeight > Grid->viewport()->height())
        room -= Grid->verticalScrollBar()->sizeHint().width();
    const int excess = total - room;
    if (excess > 0 && !Grid->isColumnHidden(SummaryModel::LogColumn)) {
        // The log column gives way, down to a dozen characters: the figures stay in view.
        const int least = Grid->fontMetrics().averageCharWidth() * 12;
        const int width = Grid->columnWidth(SummaryModel::LogColumn);
        // The log column shrinks by the excess, never below a dozen average characters and never
        // above its current width. Worked: width 400, excess 150, least 96 gives max(96, 250) =
        // 250; an excess of 350 gives max(96, 50) = 96; a column of 80 stays at 80.
        Grid->setColumnWidth(SummaryModel::LogColumn,
                             std::max(std::min(least, width), width - excess));
    }
    // Stretching again lets the last column fill any room that is left.
    header->setStretchLastSection(true);
}

namespace {

// A cell as a spreadsheet reads it: bytes as whole numbers without grouping, the covered share
// as a percentage with a full stop; other cells, and sums too large to write, as shown.
QString PlainCellText(const QModelIndex& cell) {
    // The plain values come from the sort role, which holds bytes, the covered share as a fraction
    // and rates in bits per second.
    const QVariant value = cell.data(SummaryModel::SortRole);
    switch (cell.column()) {
    case SummaryModel::InColumn:
    case SummaryModel::OutColumn:
    case SummaryModel::SumColumn:
        // A sort value of qlonglong's maximum is taken as the mark of a sum beyond 64 bits and
        // falls through to the shown text.
        if (value.isValid() && value.toLongLong() != std::numeric_limits<qlonglong>::max())
            return QString::number(value.toLongLong());
        break;
    case SummaryModel::CoveredColumn:
        if (value.isValid())
            return QString::number(value.toDouble() * 100, 'f', 1);
        break;
    case SummaryModel::InRateColumn:
    case SummaryModel::OutRateColumn:
    case SummaryModel::SumRateColumn:
        // Bits per second, as the command line's CSV gives them.
        return value.isValid() ? QString::number(value.toLongLong()) : QString();
    default:
        break;
    }
    return cell.data().toString();
}

} // namespace

QString TSummaryWindow::SelectedRowsText(bool plainNumbers) const {
    // selectedRows gives proxy indexes in the order they were selected; sorting them by row copies
    // them in the order the view shows.
    QModelIndexList rows = Grid->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return {};
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList header;
    for (int column = 0; column < SortModel->columnCount(); ++column) {
        if (Grid->isColumnHidden(column))
            continue;
        // A rate column's plain numbers are bits per second, whatever unit its cells show.
        const bool rate =
            column >= SummaryModel::InRateColumn && column <= SummaryModel::SumRateColumn;
        // Plain rate headers name bits per second, as in "95th in (bit/s)"; every other header is
        // copied as its one-line text.
        header << (plainNumbers && rate
                       ? tr("%1 (bit/s)")
                             .arg(SortModel
                                      ->headerData(column, Qt::Horizontal, SummaryModel::NameRole)
                                      .toString())
                       : SortModel->headerData(column, Qt::Horizontal, SummaryModel::OneLineRole)
                             .toString());
    }
    // Tab-separated lines, with the header first, which spreadsheets take as columns when pasted.
    QString text = header.join(u'\t') + u'\n';
    for (const QModelIndex& row : rows) {
        QStringList cells;
        for (int column = 0; column < SortModel->columnCount(); ++column) {
            if (Grid->isColumnHidden(column))
                continue;
            // Cells are read through the proxy, so hidden columns are skipped and the sorted order
            // is kept.
            const QModelIndex cell = SortModel->index(row.row(), column);
            cells << (plainNumbers ? PlainCellText(cell) : cell.data().toString());
        }
        text += cells.join(u'\t') + u'\n';
    }
    return text;
}

void TSummaryWindow::Copy1Click() {
    const QString text = SelectedRowsText();
    // With nothing selected the clipboard is left untouched.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void TSummaryWindow::Copy2Click() {
    const QString text = SelectedRowsText(true);
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void TSummaryWindow::SaveButtonClick() {
    // Nothing can be saved before the first outcome is shown.
    if (!m_shown || CsvDialog->exec() != QDialog::Accepted)
        return;
    const QStringList files = CsvDialog->selectedFiles();
    if (!files.isEmpty())
        WriteCsv(files.first());
}

void TSummaryWindow::SaveChart1Click() {
    if (!m_shown || ChartDialog->exec() != QDialog::Accepted)
        return;
    const QStringList files = ChartDialog->selectedFiles();
    if (!files.isEmpty())
        WriteChart(files.first());
}

void TSummaryWindow::WriteChart(const QString& path) {
    // A name ending in .svg gets lines and text that scale; any other, the pixels shown.
    bool written = false;
    // The ending is checked without regard to case, so ".SVG" also gives an SVG.
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(Chart->size());
        // The view box is the chart's own rectangle, so the SVG's coordinates match the widget's
        // pixels.
        svg.setViewBox(Chart->rect());
        svg.setTitle(windowTitle());
        svg.setDescription(Chart->Description());
        QPainter painter;
        if (painter.begin(&svg)) {
            Chart->render(&painter);
            // Counted as written only when the painter ends cleanly and the file is not empty.
            written = painter.end() && QFileInfo(path).size() > 0;
        }
    } else {
        // Any other name gets a PNG of the widget as it is shown, at the screen's pixels.
        written = Chart->grab().save(path, "PNG");
    }
    if (!written)
        ShowErrorBox(this, m_title,
                     tr("The chart could not be written to %1.").arg(path).toStdString());
}

void TSummaryWindow::WriteCsv(const QString& path) {
    const std::string csv = SummaryCsv(*m_shown);
    // QSaveFile writes to a temporary file and only replaces the target on commit, so a failed
    // save leaves an existing file as it was.
    QSaveFile file(path);
    // A short write counts as a failure just as a failed open or commit does.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(csv.data(), static_cast<qint64>(csv.size())) !=
            static_cast<qint64>(csv.size()) ||
        !file.commit()) {
        ShowErrorBox(this, m_title, file.errorString().toStdString());
    }
}

void TSummaryWindow::showEvent(QShowEvent* event) {
    // Centred only on the first show, on the owner's screen when there is an owner; later shows
    // keep the place the user moved the window to.
    if (!m_shownBefore) {
        m_shownBefore = true;
        const QScreen* monitor = m_owner ? m_owner->screen() : screen();
        move(CentredPosition(monitor->availableGeometry(), frameGeometry().size()));
    }
    QWidget::showEvent(event);
}

namespace {

QSettings Choices() {
    // Every read and write opens the same store, so choices saved here are read back by
    // LoadChoices.
    return QSettings(QStringLiteral("Rodozez"), QStringLiteral("rodozez"));
}

} // namespace

void TSummaryWindow::LoadChoices() {
    const QSettings settings = Choices();
    // findData matches the stored item data; a missing or unknown zone or By leaves the control as
    // it is.
    const int zone = ZoneBox->findData(settings.value(QStringLiteral("summary/zone")));
    if (zone >= 0)
        ZoneBox->setCurrentIndex(zone);
    const int by = ByBox->findData(settings.value(QStringLiteral("summary/by")));
    if (by >= 0)
        ByBox->setCurrentIndex(by);
    // Without stored values the billing day is 1 and the percentile 95.
    BillingDaySpin->setValue(settings.value(QStringLiteral("summary/billingDay"), 1).toInt());
    PercentileCheck->setChecked(settings.value(QStringLiteral("summary/percentileOn")).toBool());
    PercentileSpin->setValue(settings.value(QStringLiteral("summary/percentile"), 95).toDouble());
    CombineCheck->setChecked(settings.value(QStringLiteral("summary/combine")).toBool());
#ifdef RODOZEZ_ARCHIVE
    m_archive = settings.value(QStringLiteral("summary/archive")).toString();
#endif
    const QString folder = settings.value(QStringLiteral("summary/folder")).toString();
    // The folder is only used when it still exists.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        LogsDialog->setDirectory(folder);
    // The last logs, ready in the name box when they were in that folder.
    QStringList names;
    for (const QString& log : settings.value(QStringLiteral("summary/logs")).toStringList()) {
        const QFileInfo file(log);
        // A log is only offered again when it sits in the stored folder, which SaveChoices takes
        // from the first log's path.
        if (file.absolutePath() == QFileInfo(folder).absoluteFilePath())
            names << u'"' + file.fileName() + u'"';
    }
    // One name goes in bare, its quotes cut off; several go quoted and joined by spaces, the file
    // dialog's form for many files.
    if (!names.isEmpty())
        LogsDialog->selectFile(names.size() == 1 ? names.first().mid(1).chopped(1)
                                                 : names.join(u' '));
}

void TSummaryWindow::SaveChoices() const {
    QSettings settings = Choices();
    settings.setValue(QStringLiteral("summary/zone"), ZoneBox->currentData());
    settings.setValue(QStringLiteral("summary/by"), ByBox->currentData());
    settings.setValue(QStringLiteral("summary/billingDay"), BillingDaySpin->value());
    settings.setValue(QStringLiteral("summary/percentileOn"), PercentileCheck->isChecked());
    settings.setValue(QStringLiteral("summary/percentile"), PercentileSpin->value());
    settings.setValue(QStringLiteral("summary/combine"), CombineCheck->isChecked());
    // The archive is written in every build; only an archive build reads it back.
    settings.setValue(QStringLiteral("summary/archive"), m_archive);
    // The logs and their folder are only stored once there are some, so opening the window without
    // logs keeps the last ones.
    if (!m_paths.isEmpty()) {
        settings.setValue(QStringLiteral("summary/logs"), m_paths);
        settings.setValue(QStringLiteral("summary/folder"),
                          QFileInfo(m_paths.first()).absolutePath());
    }
}

void TSummaryWindow::PrintChart1Click() {
    if (!m_shown)
        return;
    // The printer is made once and kept, so choices made in the print dialog carry over to the
    // next print.
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setPageOrientation(QPageLayout::Landscape);
        m_printer->setDocName(windowTitle());
        // Without any printer, output goes to a PDF named "summary.pdf" in the first log's folder,
        // or in the home folder without logs.
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            // No printer to send it to: a PDF beside the logs.
            m_printer->setOutputFormat(QPrinter::PdfFormat);
            const QString folder =
                m_paths.isEmpty() ? QDir::homePath() : QFileInfo(m_paths.first()).absolutePath();
            m_printer->setOutputFileName(QDir(folder).filePath(QStringLiteral("summary.pdf")));
        }
    }
    QPrintDialog dialog(m_printer.get(), this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (dialog.exec() == QDialog::Accepted)
        PrintChart(*m_printer);
}

void TSummaryWindow::PrintChart(QPrinter& printer) {
    QPainter painter;
    // A printer that cannot start a page is reported and nothing is drawn.
    if (!painter.begin(&printer)) {
        ShowErrorBox(this, m_title, tr("The chart could not be printed.").toStdString());
        return;
    }
    // The chart as shown, as large as the page takes it.
    const QRect page = painter.viewport();
    // One scale for both axes keeps the chart's shape: a page of 8000 × 5600 and a chart of 1000 ×
    // 500 give min(8, 11.2) = 8.
    const double scale = std::min(static_cast<double>(page.width()) / Chart->width(),
                                  static_cast<double>(page.height()) / Chart->height());
    painter.scale(scale, scale);
    // DrawChildren without DrawWindowBackground leaves the widget's background unpainted on the
    // page.
    Chart->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
}

void TSummaryWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Only a drag that carries logs is accepted, so other drops are refused before they land.
    if (!DroppedLogs(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TSummaryWindow::dropEvent(QDropEvent* event) {
    const QStringList paths = DroppedLogs(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    // The logs are opened once the drop event has been handled, not inside it.
    QMetaObject::invokeMethod(
        this, [this, paths] { OpenLogs(paths); }, Qt::QueuedConnection);
}

void TSummaryWindow::changeEvent(QEvent* event) {
    // New regional settings: the same dates and results in the new formats.
    if (event->type() == QEvent::LocaleChange) {
        // Once the main window has loaded the new settings, whichever window hears of the
        // change first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                const QString format = PickerDateFormat(CurrentRegionalSettings());
                FromDate->setDisplayFormat(format);
                ToDate->setDisplayFormat(format);
            },
            Qt::QueuedConnection);
        // The model and chart write their texts in the locale of the moment, so showing the same
        // outcome again rewrites them in the new formats without summing again.
        if (m_shown)
            Show(m_shown);
    }
    QWidget::changeEvent(event);
}

bool TSummaryWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Shortcut) {
        // A date's label: its mnemonic goes to the date's first field, ready to be typed over,
        // even when the date has the focus already (and so gets no focus to select it).
        const auto* label = qobject_cast<QLabel*>(watched);
        if (auto* date = label ? qobject_cast<TDateEdit*>(label->buddy()) : nullptr) {
            date->setFocus(Qt::ShortcutFocusReason);
            date->setSelectedSection(date->sectionAt(0));
            // The event is consumed, so the label's usual focus change does not undo the
            // selection.
            return true;
        }
    }
    // Refitting on each resize keeps the figures in view as the window is resized; before any
    // results there is nothing to fit.
    if (watched == Grid->viewport() && event->type() == QEvent::Resize && m_shown)
        FitColumns();
    // Each dialog is placed on its Show event, on the owner's screen when there is an owner; the
    // event still goes on to the dialog.
    if ((watched == LogsDialog || watched == CsvDialog || watched == ChartDialog ||
         watched == ArchiveDialog) &&
        event->type() == QEvent::Show) {
        auto* dialog = static_cast<QWidget*>(watched);
        const QScreen* monitor = m_owner ? m_owner->screen() : screen();
        dialog->move(OpenDialogPosition(monitor->geometry(), dialog->frameGeometry().size()));
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace rodozez
