#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>

#include "ShellFixture.h"
#include "SwitchOnlyAppsList.h"
#include "shell/AppDelegate.h"
#include "shell/ApplicationsVC.h"
#include "shell/BottomBarVC.h"
#include "shell/CategorySwitch.h"
#include "shell/MainContentParts.h"
#include "shell/ToolBarVC.h"
#include "shell/WindowController.h"
#include "support/SourceTree.h"
#include "ui-kit/ClassicButtonClasses.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/MacGeometry.h"
#include "ui-kit/TestClock.h"
#include "support/NoScanDriver.h"

namespace {

// The screen is chosen before the application starts (qtTestApp() makes it
// on first use, after static initialisation).
const bool kScreenChosen = [] {
    const std::string config = (brisqoSourceDir() / "tests/mainwindow/screen-1440x900.json").string();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(config));
    return true;
}();

class MainWindowPlacementTest : public ShellTest {
protected:
    MainWindowPlacementTest() {
        ShellServices::shared().scanDriver = scan;
        MainContentParts::shared().makeAppsListVC = [] { return std::make_unique<SwitchOnlyAppsList>(); };
    }
    ~MainWindowPlacementTest() override {
        platform::drainMainQueue();
        MainContentParts::resetForTesting();
    }
    std::shared_ptr<NoScanDriver> scan = std::make_shared<NoScanDriver>();
};

QRectF macFrameIn(QWidget* view, QWidget* container) {
    const QRect inContainer(view->mapTo(container, QPoint(0, 0)), view->size());
    return macRectFromQt(QRectF(inContainer), *container);
}

}  // namespace

TEST_F(MainWindowPlacementTest, CentredThirtyPointsAboveTheMiddleOfA1440By900Screen) {
    ASSERT_TRUE(kScreenChosen);
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->geometry(), QRect(0, 0, 1440, 900));

    const QRectF frame = WindowController::centredWindowFrame({1000, 697}, macScreenRectFromQt(QRectF(screen->geometry())));
    EXPECT_EQ(frame, QRectF(220, 131.5, 1000, 697));
    const QRectF qtFrame = qtScreenRectFromMac(frame);
    EXPECT_EQ(qtFrame.top(), 71.5);
    EXPECT_EQ(pixelRectFromQt(qtFrame), QRect(220, 72, 1000, 697));

    WindowController controller;
    controller.showWindow();
    platform::drainMainQueue();
    MainDraggableWindow* window = controller.window();
    MainWindowContentView* content = window->contentView();
    const QPoint contentTopLeft = content->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(contentTopLeft, QPoint(220, 72));
    EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(220, 72 - window->menuBarHeight()));
    EXPECT_EQ(content->size(), QSize(1000, 697));

    ApplicationsVC* applications = controller.getApplicationsVC();
    ASSERT_NE(applications, nullptr);
    EXPECT_EQ(macFrameIn(applications->toolBarVC()->view(), content), QRectF(0, 657, 1000, 40));
    EXPECT_EQ(macFrameIn(applications->m_splitView, content), QRectF(0, 60, 1000, 597));
    EXPECT_EQ(macFrameIn(applications->bottomBarVC()->view(), content), QRectF(0, 0, 1000, 60));

    // The list: the category switch on the applications tab, the first scan started.
    auto* categorySwitch = applications->appsListVC()->activeSwitch();
    ASSERT_NE(categorySwitch, nullptr);
    ASSERT_NE(categorySwitch->view(), nullptr);
    EXPECT_TRUE(categorySwitch->view()->isVisible());
    EXPECT_TRUE(applications->m_appsListContainer->isAncestorOf(categorySwitch->view()));
    EXPECT_EQ(applications->screenState(), kScreenApplications);
    EXPECT_EQ(scan->rescans, 1);

    const QImage image = grabAt(*window, window->size(), "main-window");
    // The toolbar's colour across the top, the red button drawn over it.
    EXPECT_EQ(image.pixelColor(500, window->menuBarHeight() + 20), toolbarBackgroundColor().toQColor());
    const QPoint red = controller.quitButton->mapTo(window, controller.quitButton->rect().center());
    EXPECT_GT(image.pixelColor(red).red(), 200);
    EXPECT_LT(image.pixelColor(red).green(), 140);
}

TEST_F(MainWindowPlacementTest, CategorySwitchTurnsIntoTheScreenState) {
    TestClock clock;
    WindowController controller;
    controller.showWindow();
    platform::drainMainQueue();
    ApplicationsVC* applications = controller.getApplicationsVC();
    auto* categorySwitch = applications->appsListVC()->activeSwitch();
    bool done = false;
    categorySwitch->showTypeAnimatedCompletion(CategorySwitchElementType::remains, false, [&](bool ok) { done = ok; });
    platform::drainMainQueue();
    EXPECT_TRUE(done);
    EXPECT_EQ(applications->screenState(), kScreenRemains);
    // The menu's screen change runs the switch's animation.
    controller.showExtensions();
    clock.advance(0.5);
    EXPECT_EQ(applications->screenState(), kScreenExtensions);
}

// Every start gives the window its own size and place, whatever the user
// made of it before: content 1000 by 697 with its top left at (220, 72) on
// the 1440 by 900 screen, the menu bar above it. Three starts in a row, each
// after the user moved and resized the window and the program ended, through
// the application delegate as the program starts it.
TEST_F(MainWindowPlacementTest, EveryStartIsCentredAtTheWindowsOwnSize) {
    struct Adapter final : MainWindowController {
        QWidget* window() const override { return controller.window(); }
        void showWindow() override { controller.showWindow(); }
        WindowController* windowController() override { return &controller; }
        WindowController controller;
    };
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        TestClock clock;
        AppDelegate delegate;
        delegate.setMainWindowFactory([] { return std::make_shared<Adapter>(); });
        delegate.createWindowController();
        auto main = std::static_pointer_cast<Adapter>(delegate.getMainWindowCtrl());
        ASSERT_TRUE(main);
        platform::drainMainQueue();
        MainDraggableWindow* window = main->controller.window();
        ASSERT_TRUE(window->isVisible());
        EXPECT_EQ(window->contentView()->mapToGlobal(QPoint(0, 0)), QPoint(220, 72));
        EXPECT_EQ(window->contentView()->size(), QSize(1000, 697));
        EXPECT_EQ(window->size(), QSize(1000, 697 + window->menuBarHeight()));
        EXPECT_EQ(window->minimumSize(), window->size());

        // The user moves and enlarges it, it settles, the program ends.
        window->setGeometry(60, 40, 1200, 800);
        clock.advance(2);
        platform::drainMainQueue();
        EXPECT_EQ(window->size(), QSize(1200, 800));
    }
}
