#include "QtTestApp.h"

#include <QApplication>

QApplication& qtTestApp() {
    static int argc = 1;
    static char name[] = "test_app";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt must not be torn down after main() returns.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}
