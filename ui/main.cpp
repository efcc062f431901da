// Rodozez: totals the traffic of an MRTG log over a date range.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Rodozez Ver 1.0");
    window.show();
    return app.exec();
}
