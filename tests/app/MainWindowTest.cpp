#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "QtTestApp.h"
#include "pro/MainWindow.h"

namespace {

QAction* findAction(QMenuBar* bar, const QString& menuTitle, const QString& text) {
    for (QAction* top : bar->actions()) {
        if (top->text() != menuTitle || !top->menu()) continue;
        for (QAction* a : top->menu()->actions())
            if (a->text() == text) return a;
    }
    return nullptr;
}

}  // namespace

TEST(MainWindow, ShowsContentOf1000By697Points) {
    qtTestApp();
    MainWindow window;
    window.show();
    QCoreApplication::processEvents();

    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(window.objectName(), "uaid:MainWindow");
    EXPECT_EQ(window.windowTitle(), "Brisqo Pro");
    ASSERT_NE(window.centralWidget(), nullptr);
    EXPECT_EQ(window.centralWidget()->size(), QSize(1000, 697));
    EXPECT_EQ(window.width(), 1000);
}

TEST(MainWindow, QuitMenuItemEndsTheEventLoop) {
    QApplication& app = qtTestApp();
    MainWindow window;
    QAction* quit = findAction(window.menuBar(), "Brisqo Pro", "Quit Brisqo Pro");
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
