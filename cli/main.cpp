// rodozez-sum: the summation run from a shell, for servers without a desktop.
#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    return 0;
}
