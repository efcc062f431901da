// Rodozez: totals the traffic of an MRTG log over a date range.
#include <QApplication>
#include <QFileInfo>
#include <QStringList>

#include "application_title.h"
#include "load_first_last_date.h"
#include "main_icon.h"
#include "main_window.h"
#include "startup_show_state.h"
#include "system_regional_settings.h"

namespace {

void ShowMainWindow(QWidget& window, rodozez::StartupShowState state) {
    switch (state) {
    case rodozez::StartupShowState::Maximized:
        window.showMaximized();
        break;
    case rodozez::StartupShowState::MinimizedWithoutActivation:
        window.setAttribute(Qt::WA_ShowWithoutActivating);
        window.showMinimized();
        break;
    case rodozez::StartupShowState::Normal:
        window.show();
        break;
    }
}

} // namespace

int main(int argc, char* argv[]) {
    // The report's formats are known before any window exists.
    rodozez::LoadRegionalSettings();

    QApplication app(argc, argv);
    const QString title = rodozez::ApplicationTitle(QCoreApplication::applicationFilePath());
    QApplication::setWindowIcon(rodozez::MainIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("rodozez"));

    rodozez::TForm1 Form1(title);
    rodozez::TLoadFirstLastDate LoadFirstLastDate(&Form1); // hidden until an Open command
    Form1.SetDateRangeDialog(&LoadFirstLastDate);

    ShowMainWindow(Form1, rodozez::StartupShowStateOfProcess());
    // `rodozez FILE...`: those logs in the summary window, as a file manager opens them.
    QStringList logs = QCoreApplication::arguments().mid(1);
    for (QString& log : logs)
        log = QFileInfo(log).absoluteFilePath();
    Form1.OpenSummary(logs);
    QApplication::exec();
    return 0;
}
