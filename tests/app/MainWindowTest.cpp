#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "QtTestApp.h"
#include "platform/Dispatch.h"
#include "shell/MainMenuDelegate.h"
#include "shell/ShellServices.h"
#include "shell/WindowController.h"

namespace {

QAction* findAction(QMenuBar* bar, const QString& name) {
    for (QAction* top : bar->actions()) {
        if (!top->menu()) continue;
        for (QAction* a : top->menu()->actions())
            if (a->objectName() == name) return a;
    }
    return nullptr;
}

// No scan of the machine's own folders.
struct NoScan : ScanDriver {
    void setDelegate(const std::shared_ptr<AppsListManagerDelegate>&) override {}
    bool isPossibleToRescan() override { return true; }
    void rescan() override {}
    void rescanForced() override {}
};

struct ServicesScope {
    ServicesScope() { ShellServices::shared().scanDriver = std::make_shared<NoScan>(); }
    ~ServicesScope() {
        platform::drainMainQueue();
        ShellServices::resetForTesting();
    }
};

}  // namespace

TEST(MainWindow, QuitMenuItemEndsTheEventLoop) {
    QApplication& app = qtTestApp();
    ServicesScope services;
    WindowController controller;
    MainMenuDelegate menu;
    menu.getMainWindowCtrl = [&controller] { return &controller; };
    menu.installInMenuBar(controller.mainMenuBar());
    QAction* quit = findAction(controller.mainMenuBar(), "M1P6_tryToQuitApplicationFromMenuMenuItem");
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

    QTimer::singleShot(0, quit, &QAction::trigger);
    // Guard only: a quit item that does nothing would leave the loop running.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &app, [] { QCoreApplication::exit(1); });
    guard.start(10000);
    EXPECT_EQ(app.exec(), 0);
}
