#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>

#include "ShellFixture.h"
#include "SwitchOnlyAppsList.h"
#include "shell/AppDelegate.h"
#include "shell/MainContentParts.h"
#include "shell/WindowController.h"
#include "support/SourceTree.h"
#include "ui-kit/TestClock.h"
#include "support/NoScanDriver.h"

namespace {

// The screen is chosen before the application starts (qtTestApp() makes it
// on first use, after static initialisation).
const bool kScreenChosen = [] {
    const std::string config = (brisqoSourceDir() / "tests/smallscreen/screen-1366x768.json").string();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(config));
    return true;
}();

// The program's main window as the launch makes it: the controller, its
// menus in the window's menu bar, then the application delegate's placing.
struct ProgramMainWindow final : MainWindowController {
    ProgramMainWindow() {
        for (const char* title : {"Brisqo Pro", "File", "Edit", "View", "Window", "Help"})
            controller.mainMenuBar()->addMenu(QString::fromLatin1(title))->addAction(QStringLiteral("Item"));
    }
    QWidget* window() const override { return controller.window(); }
    void showWindow() override { controller.showWindow(); }
    WindowController* windowController() override { return &controller; }
    WindowController controller;
};

class SmallScreenPlacementTest : public ShellTest {
protected:
    SmallScreenPlacementTest() {
        ShellServices::shared().scanDriver = std::make_shared<NoScanDriver>();
        MainContentParts::shared().makeAppsListVC = [] { return std::make_unique<SwitchOnlyAppsList>(); };
    }
    ~SmallScreenPlacementTest() override {
        platform::drainMainQueue();
        MainContentParts::resetForTesting();
    }
};

}  // namespace

// The content's place 30 points above the middle of a 1366 by 768 screen
// has its top 6 pixels below the screen's top; the menu bar above it would
// stand off the screen. The window is moved down just enough and keeps its
// size and its centred left edge, whether the controller alone places it
// or the launch does.
TEST_F(SmallScreenPlacementTest, TheMainWindowOpensWhollyOnTheScreen) {
    ASSERT_TRUE(kScreenChosen);
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->geometry(), QRect(0, 0, 1366, 768));
    const QRect area = screen->availableGeometry();
    constexpr int kContentTop = 6;  // (768 - 697) / 2 - 30, rounded up
    constexpr int kLeft = 183;      // (1366 - 1000) / 2

    TestClock clock;
    AppDelegate delegate;
    QRect placedByTheController;
    delegate.setMainWindowFactory([&] {
        auto made = std::make_shared<ProgramMainWindow>();
        placedByTheController = made->window()->geometry();
        return made;
    });
    delegate.createWindowController();
    auto main = std::static_pointer_cast<ProgramMainWindow>(delegate.getMainWindowCtrl());
    ASSERT_TRUE(main);
    platform::drainMainQueue();
    MainDraggableWindow* window = main->controller.window();
    ASSERT_TRUE(window->isVisible());
    const int bar = window->menuBarHeight();
    ASSERT_GT(bar, kContentTop) << "the menu bar would not reach above the screen";

    EXPECT_TRUE(area.contains(placedByTheController)) << "placed by the controller";
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(area.contains(frame));
    EXPECT_EQ(frame, QRect(kLeft, area.top(), 1000, 697 + bar));
    EXPECT_EQ(window->contentView()->size(), QSize(1000, 697));
    EXPECT_EQ(window->minimumSize(), window->size());
}
