#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>

#include "ShellFixture.h"
#include "SwitchOnlyAppsList.h"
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

namespace {

// The screen is chosen before the application starts (qtTestApp() makes it
// on first use, after static initialisation).
const bool kScreenChosen = [] {
    const std::string config = (brisqoSourceDir() / "tests/mainwindow/screen-1440x900.json").string();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(config));
    return true;
}();

struct NoScan : ScanDriver {
    int rescans = 0;
    void setDelegate(const std::shared_ptr<AppsListManagerDelegate>&) override {}
    bool isPossibleToRescan() override { return true; }
    void rescan() override { ++rescans; }
    void rescanForced() override {}
};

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
    std::shared_ptr<NoScan> scan = std::make_shared<NoScan>();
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

// The window comes back at the size and place it was given: resized and
// moved, then the program ends (the controller goes) and starts again (a new
// controller over the same defaults). A kept frame that no screen shows, or
// smaller than the window may be, gives the centred default.
TEST_F(MainWindowPlacementTest, TheWindowComesBackAtItsSizeAndPlaceAfterARestart) {
    const QRect centred = [] {
        WindowController first;
        return first.window()->geometry();  // never shown: nothing kept
    }();
    const QRect given(60, 40, 1200, 800);
    {
        TestClock clock;
        WindowController controller;
        controller.showWindow();
        platform::drainMainQueue();
        controller.window()->setGeometry(given);
        clock.advance(1);  // the move settles
        platform::drainMainQueue();
        EXPECT_EQ(platform::UserDefaults::standard().stringForKey(WindowController::kFrameDefaultsKey),
                  std::optional<std::string>("60 40 1200 800"));
    }
    {
        WindowController restarted;
        EXPECT_EQ(restarted.window()->geometry(), given);
        restarted.showWindow();
        platform::drainMainQueue();
        EXPECT_EQ(restarted.window()->geometry().size(), given.size());
    }
    for (const char* kept : {"5000 5000 1200 800", "60 40 400 300", "not a frame"}) {
        SCOPED_TRACE(kept);
        platform::UserDefaults::standard().setObject(WindowController::kFrameDefaultsKey, platform::PlistValue(kept));
        WindowController controller;
        EXPECT_EQ(controller.window()->geometry(), centred);
    }
    platform::UserDefaults::standard().removeObject(WindowController::kFrameDefaultsKey);
}
