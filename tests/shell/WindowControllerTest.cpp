/*
 * Tests the main window controller on a fixture whose fakes count what the controller asks of
 * them: the review panel, scan driver, list and alert presenter. The fixture replaces the
 * controller's terminate and isOptionKeyDown hooks, so quitting is counted and the Option key
 * becomes a plain flag. openPanel shows the review panel on the applications content. The tests
 * then check the red, yellow and green buttons, menu commands, notifications, open panels, sheets
 * and resize edges, both with the panel and without it. ScriptedOpenPanel and
 * ResizeRecordingWindow stand in for the file chooser and the window-system resize, so both can be
 * driven directly.
 */
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTest>

#include "MainContentFakes.h"
#include "shell/OpenAppPanel.h"
#include "shell/WindowController.h"
#include "strings/DialogsLocalizable.h"
#include "support/PointerMove.h"
#include "ui-kit/ClassicButtonClasses.h"
#include "ui-kit/ImageLibrary.h"
#include "ui-kit/UIAccessibilityID.h"

namespace {

// Records every settings it is opened with and calls the completion at once with the preset
// answer; the default empty optional is what the tests treat as a cancelled panel.
struct ScriptedOpenPanel : OpenAppPanelPresenter {
    std::optional<std::vector<std::string>> answer;
    std::vector<OpenAppPanelSettings> opened;
    void open(const OpenAppPanelSettings& settings, OpenAppPanelCompletion completion) override {
        opened.push_back(settings);
        completion(answer);
    }
};

class WindowControllerTest : public MainContentTest {
protected:
    // The hooks capture this; controller is declared after the fields they read, so it is
    // destroyed first and the hooks never outlive them.
    WindowControllerTest() {
        controller.terminate = [this] { ++terminated; };
        controller.isOptionKeyDown = [this] { return optionDown; };
    }
    // Clears the global open-panel presenter so that a scripted one set by a test does not carry
    // into the next test.
    ~WindowControllerTest() override { setOpenAppPanelPresenter(nullptr); }

    ApplicationsVC& content() { return *controller.getApplicationsVC(); }
    // Shows the review panel, which the quit, scan and stacking tests check against.
    void openPanel() { content().showSelectedFilesVCWithSpecificRemoveInfo(removeInfo(false), nullptr); }
    // The Mac's identifier of the bundle at the path.
    void writeBundle(const std::string& path, const std::string& identifier) {
        // The plist names every bundle Brisqo Pro whatever its path, so only the identifier and
        // the path tell bundles apart.
        m_bundle.root().write(path + "/Contents/Info.plist",
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                              "<key>CFBundleIdentifier</key><string>" + identifier + "</string>"
                              "<key>CFBundleName</key><string>Brisqo Pro</string></dict></plist>\n");
    }

    // Counts calls to the replaced terminate hook.
    int terminated = 0;
    bool optionDown = false;
    WindowController controller;
};

}  // namespace

// The first click only asks the panel to hide and does not terminate; the second click, with no
// panel visible, terminates.
TEST_F(WindowControllerTest, RedButtonClosesTheReviewPanelFirstAndQuitsWhenPressedAgain) {
    openPanel();
    QTest::mouseClick(controller.quitButton, Qt::LeftButton);
    EXPECT_EQ(panel->hideRequests, 1);
    EXPECT_EQ(terminated, 0);
    EXPECT_FALSE(content().isRemoveSelectedFilesViewVisible());
    QTest::mouseClick(controller.quitButton, Qt::LeftButton);
    EXPECT_EQ(terminated, 1);
}

// While the panel refuses to close, quitting is skipped and the panel stays; once it closes, the
// same call quits.
TEST_F(WindowControllerTest, QuitFromTheMenuWaitsForThePanelToClose) {
    openPanel();
    panel->closes = false;  // the user answered that the removal continues
    controller.tryToQuitApplicationFromMenu();
    EXPECT_EQ(terminated, 0);
    EXPECT_TRUE(content().isRemoveSelectedFilesViewVisible());
    panel->closes = true;
    controller.tryToQuitApplicationFromMenu();
    EXPECT_EQ(terminated, 1);
    controller.tryToQuitApplicationFromMenu();  // no panel: at once
    EXPECT_EQ(terminated, 2);
}

TEST_F(WindowControllerTest, GreenButtonImageAndActionFollowOptionAndFullScreen) {
    controller.showWindow();
    MainDraggableWindow* window = controller.window();
    // The hovered image depends on full screen and Option; in full screen Option makes no
    // difference, since both cases expect the -2 image.
    struct Case {
        bool fullScreen;
        bool option;
        const char* hovered;
    };
    for (Case c : {Case{false, false, "btn_green_select-1"}, Case{false, true, "btn_green_select"},
                   Case{true, false, "btn_green_select-2"}, Case{true, true, "btn_green_select-2"}}) {
        SCOPED_TRACE(c.hovered + std::string(c.option ? " with Option" : ""));
        if (c.fullScreen) window->showFullScreen(); else window->showNormal();
        optionDown = c.option;
        // flagsChanged makes the controller read isOptionKeyDown again, which here returns the
        // test's optionDown.
        controller.flagsChanged();
        EXPECT_EQ(controller.greenButtonHoveredImageName(), c.hovered);
        EXPECT_EQ(controller.fullScreenButton->hoveredImage(), imageNamed(c.hovered));
        // The yellow button is off in full screen.
        EXPECT_EQ(controller.minimizeButton->disabled(), c.fullScreen);
        EXPECT_EQ(controller.minimizeButton->trackingEnabled(), !c.fullScreen);
    }
    // Over the button the hovered image shows at once.
    window->showNormal();
    // mouseEntered puts the button in its hovered state, so the new hovered image replaces the
    // shown image immediately.
    controller.fullScreenButton->mouseEntered();
    optionDown = true;
    controller.flagsChanged();
    EXPECT_EQ(controller.fullScreenButton->image(), imageNamed("btn_green_select"));
    // A click with Option zooms; without it the window goes full screen.
    controller.zoomButtonHandler();
    EXPECT_TRUE(window->isMaximized());
    EXPECT_FALSE(window->isFullScreen());
    // After zooming, the button no longer counts as hovered.
    EXPECT_FALSE(controller.fullScreenButton->hovered());
    optionDown = false;
    controller.zoomButtonHandler();
    EXPECT_TRUE(window->isFullScreen());
    // Called in full screen, fullScreenAction returns the window to normal.
    controller.fullScreenAction();
    EXPECT_FALSE(window->isFullScreen());
}

TEST_F(WindowControllerTest, SheetsHangFortyPointsLower) {
    // The y drops from 500 to 460, while x and the size stay the same.
    EXPECT_EQ(WindowController::windowWillPositionSheetUsingRect(QRectF(100, 500, 300, 200)),
              QRectF(100, 460, 300, 200));
    MainDraggableWindow* window = controller.window();
    // The window's sheet offset is the menu bar height plus the same 40.
    EXPECT_EQ(sheetOffset(window), window->menuBarHeight() + 40);

    // A real sheet hangs from the content's top, 40 points lower.
    AlertPresenter::setSharedForTesting(nullptr);
    controller.showWindow();
    auto alert = ColoredAlert::ColoredAlertWithMessageTextDefaultButtonInformativeText("Title", {}, "Text");
    AlertPresenter::shared().beginSheetModalForWindow(alert, window, nullptr);
    QDialog* sheet = window->findChild<QDialog*>();
    ASSERT_NE(sheet, nullptr);
    // Compared in global coordinates: the sheet's top equals the content view's y of 40 mapped to
    // the screen.
    EXPECT_EQ(sheet->y(), window->contentView()->mapToGlobal(QPoint(0, 40)).y());
    // Closes the dialog so that it does not stay open into teardown.
    sheet->reject();
}

TEST_F(WindowControllerTest, UninstallAndResetPanelsHandTheirChoiceToTheDropCoordinator) {
    auto coordinator = std::make_shared<RecordingDragAndDropCoordinator>();
    // Both shared services are replaced by recording ones; the fixture's destructor clears the
    // presenter again.
    ShellServices::shared().dragAndDrop = coordinator;
    auto panelPresenter = std::make_shared<ScriptedOpenPanel>();
    setOpenAppPanelPresenter(panelPresenter);

    controller.uninstallApplicationPressed();  // cancelled
    EXPECT_TRUE(coordinator->uninstallRequests.empty());
    EXPECT_TRUE(coordinator->resetRequests.empty());
    // Even the cancelled call opened one panel. Its settings carry the uninstall title and prompt,
    // start in /Applications, and allow several files but no directories.
    ASSERT_EQ(panelPresenter->opened.size(), 1u);
    const auto& settings = panelPresenter->opened[0];
    EXPECT_EQ(settings.title, DialogsLocalizable::appUninstallDialogTitle());
    EXPECT_EQ(settings.prompt, DialogsLocalizable::appUninstallDialogPromt());
    EXPECT_EQ(settings.directory, std::optional<std::string>("/Applications"));
    EXPECT_TRUE(settings.allowsMultipleSelection);
    EXPECT_FALSE(settings.canChooseDirectories);

    const std::vector<std::string> two = {"/Applications/One.app", "/Applications/Two.app"};
    panelPresenter->answer = two;
    // The scripted panel keeps its answer, so the reset call that follows receives the same two
    // paths.
    controller.uninstallApplicationPressed();
    EXPECT_EQ(coordinator->uninstallRequests, std::vector<std::vector<std::string>>{two});
    controller.resetApplicationPressed();
    EXPECT_EQ(coordinator->resetRequests, std::vector<std::vector<std::string>>{two});
    // Neither or both flags: no panel.
    controller.openApplicationDialogAndSelectApplicationsUninstallOrReset(true, true);
    controller.openApplicationDialogAndSelectApplicationsUninstallOrReset(false, false);
    // Three panels in all, from the two uninstall calls and the one reset; the two flag
    // combinations opened none.
    EXPECT_EQ(panelPresenter->opened.size(), 3u);
}

TEST_F(WindowControllerTest, RefusalAlertSpeaksOfTheProgramItselfOnlyForItsOwnBundle) {
    // The main bundle and the copy share the program's identifier, so both expect the "can't
    // uninstall ourself" text. The copy's name with < and & is expected in the text unescaped.
    // Safari's bundle and Gone.app, which is never written, both expect the required-app text.
    writeBundle("/Applications/Brisqo Pro.app", "com.quorvel.brisqo-pro");
    platform::Bundle::setMainBundleForTesting(platform::Bundle::bundleWithPath("/Applications/Brisqo Pro.app"));
    writeBundle("/Applications/Copy of <i>Brisqo & Co.app", "com.quorvel.brisqo-pro");
    writeBundle("/System/Applications/Safari.app", "com.apple.Safari");
    struct Case {
        std::string path;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"/Applications/Brisqo Pro.app",
         DialogsLocalizable::appUninstallResultDialogTextCantUninstallOurselfAppWithName("Brisqo Pro.app")},
        {"/Applications/Copy of <i>Brisqo & Co.app",
         DialogsLocalizable::appUninstallResultDialogTextCantUninstallOurselfAppWithName("Copy of <i>Brisqo & Co.app")},
        {"/System/Applications/Safari.app",
         DialogsLocalizable::appUninstallResultDialogTextThatOSXRequiredAppWithName("Safari.app")},
        {"/Applications/Gone.app",
         DialogsLocalizable::appUninstallResultDialogTextThatOSXRequiredAppWithName("Gone.app")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Cleared each round, so shown holds only this path's alert.
        alerts.presenter->shown.clear();
        // Handled during the call, since the alert is checked right after it.
        AppNotification::CreateCantDeleteApplicationNotificationWithPath(c.path);
        ASSERT_EQ(alerts.presenter->shown.size(), 1u);
        const auto& shown = alerts.presenter->shown[0];
        EXPECT_EQ(shown.window, controller.window());
        EXPECT_EQ(shown.alert->messageText, DialogsLocalizable::appUninstallResultDialogTitleAboutCantUninstall());
        EXPECT_EQ(shown.alert->informativeText, c.text);
        ASSERT_EQ(shown.alert->buttons().size(), 1u);
        EXPECT_EQ(shown.alert->buttons()[0].title, DialogsLocalizable::appUninstallResultDialogDefaultButtonTitle());
    }
    // A reset speaks of resetting; a notification without a path shows nothing.
    alerts.presenter->shown.clear();
    controller.showAlertCanntDoUninstallAppAtPath(false, "/System/Applications/Safari.app");
    ASSERT_EQ(alerts.presenter->shown.size(), 1u);
    EXPECT_EQ(alerts.presenter->shown[0].alert->messageText,
              DialogsLocalizable::appUninstallResultDialogTitleAboutCantReset());
    // Posted bare, with no path, the notification leaves the count at one.
    platform::NotificationCenter::defaultCenter().post(std::string(kCantDeleteApplicationNotificationName));
    EXPECT_EQ(alerts.presenter->shown.size(), 1u);
}

TEST_F(WindowControllerTest, ControlErrorAlertShowsTheErrorOnlyWhenThereIsOne) {
    // The error's description is expected inside the message text. A bare notification afterwards,
    // with no error, adds no alert.
    AppNotification::CreateShowGrantAccessToControlAppErrorNotificationWithError(
        platform::Error{"com.quorvel.test", 1743, "Not authorised to send Apple events to Finder.", nullptr});
    ASSERT_EQ(alerts.presenter->shown.size(), 1u);
    EXPECT_EQ(alerts.presenter->shown[0].window, controller.window());
    EXPECT_NE(alerts.presenter->shown[0].alert->messageText.find("Not authorised"), std::string::npos);
    platform::NotificationCenter::defaultCenter().post(std::string(kShowGrantAccessToControlAppErrorNotificationName));
    EXPECT_EQ(alerts.presenter->shown.size(), 1u);
}

TEST_F(WindowControllerTest, WindowAndKeyNotifications) {
    controller.showWindow();
    MainDraggableWindow* window = controller.window();
    // Escape goes to its own notification. Space and Return arrive, in that order, as 49 and 36 on
    // the key-pressed notification, and Escape is not among those codes.
    NotificationCounter escape(kEscPressedNotificationName);
    NotificationCounter minimised(kWindowDidMiniaturizeNotificationName);
    NotificationCounter restored(kWindowDidDeminiaturizeNotificationName);
    std::vector<uint16_t> codes;
    auto keys = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(kKeyPressedNotificationName),
        [&](const platform::Notification& n) { codes.push_back(AppNotification::GetKeyCodeFromNotification(n)); });

    QTest::keyClick(window, Qt::Key_Escape);
    QTest::keyClick(window, Qt::Key_Space);
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(escape.count, 1);
    EXPECT_EQ(codes, (std::vector<uint16_t>{49, 36}));

    // Minimising posts the miniaturise notification and leaves the yellow button on its plain
    // image; showNormal then posts the restore notification.
    QTest::mouseClick(controller.minimizeButton, Qt::LeftButton);
    EXPECT_TRUE(window->isMinimized());
    EXPECT_EQ(minimised.count, 1);
    EXPECT_EQ(controller.minimizeButton->image(), imageNamed("btn_yellow"));
    window->showNormal();
    EXPECT_EQ(restored.count, 1);
}

TEST_F(WindowControllerTest, ScansStartOnlyWithoutTheReviewPanel) {
    // The fixture's scan driver already has a delegate before any scan. Refresh and the rescan
    // notification each start one scan, two in all. With the panel open, neither starts one and
    // isPossibleToStartScan is false.
    EXPECT_NE(scanDriver->delegate.lock(), nullptr);
    controller.refreshPressed();
    AppNotification::CreateStartRescanNotification();
    EXPECT_EQ(scanDriver->rescans, 2);
    EXPECT_TRUE(controller.isPossibleToStartScan());
    openPanel();
    EXPECT_FALSE(controller.isPossibleToStartScan());
    controller.refreshPressed();
    AppNotification::CreateStartRescanNotification();
    EXPECT_EQ(scanDriver->rescans, 2);
}

TEST_F(WindowControllerTest, MenuCommandsReachTheList) {
    controller.showLeftovers();
    controller.showExtensions();
    controller.showApplications();
    // Screens are asked by number in call order: leftovers 1, extensions 2, applications 0. The
    // filters follow the same 1, 2, 0 for large and old, selected, and all.
    EXPECT_EQ(list->screensAsked, (std::vector<int64_t>{1, 2, 0}));
    controller.largeAndOldPressed();
    controller.selectedApplicationsPressed();
    controller.allApplicationsPressed();
    EXPECT_EQ(list->filters, (std::vector<int64_t>{1, 2, 0}));
    controller.selectAllPressed();
    controller.deselectAllPressed();
    EXPECT_EQ(list->selectAll, 1);
    EXPECT_EQ(list->deselectAll, 1);
    controller.resetApplicationsPressed();  // no applications
    EXPECT_EQ(list->reset, 0);
    // resetApplicationsPressed acts only when the list reports that applications exist.
    list->appsExist = true;
    controller.resetApplicationsPressed();
    EXPECT_EQ(list->reset, 1);
}

TEST_F(WindowControllerTest, WindowIsTheProgramsMainWindowWithItsButtonsOnTop) {
    MainDraggableWindow* window = controller.window();
    EXPECT_EQ(window->objectName(), QString::fromLatin1(UIAccessibilityID::windowMain.data()));
    EXPECT_EQ(window->windowTitle(), "Brisqo Pro");
    EXPECT_EQ(window->customStyleMask(), 0x8005u);
    EXPECT_TRUE(window->isResizable());
    EXPECT_EQ(window->contentMinSize(), QSize(1000, 697));
    EXPECT_EQ(window->contentMaxSize(), QSize(2880, 1800));
    EXPECT_EQ(window->contentView()->size(), QSize(1000, 697));
    // The window is the content's 1000 by 697 plus the menu bar's height above it.
    EXPECT_EQ(window->size(), QSize(1000, 697 + window->menuBarHeight()));
    // Resizable: strips along the four edges hand the resize to the window
    // system, above the content; none in full screen.
    controller.showWindow();
    for (QWidget* edge : window->resizeEdges()) EXPECT_TRUE(edge->isVisible());
    // Index 1 is the right edge, as in the edge order of the last test: a strip 4 wide at x 996 of
    // the 1000-wide window, at full height.
    EXPECT_EQ(window->resizeEdges()[1]->geometry(), QRect(996, 0, 4, window->height()));
    window->showFullScreen();
    for (QWidget* edge : window->resizeEdges()) EXPECT_FALSE(edge->isVisible());
    window->showNormal();
    // Content added later (the review panel) never covers the buttons.
    openPanel();
    const auto children = window->contentView()->children();
    for (auto* button : {controller.quitButton, controller.minimizeButton, controller.fullScreenButton}) {
        // In Qt, later children stack above earlier ones, so each button must come after the
        // content view among the children.
        EXPECT_GT(children.indexOf(button), children.indexOf(content().view()));
        EXPECT_EQ(button->mainImage(), imageNamed(button == controller.quitButton      ? "btn_red"
                                                  : button == controller.minimizeButton ? "btn_yellow"
                                                                                         : "btn_green"));
    }
    EXPECT_FALSE(controller.fullScreenButton->disabled());
}

namespace {

// Records each edge handed to startWindowResize instead of starting a window-system resize.
struct ResizeRecordingWindow final : MainDraggableWindow {
    std::vector<Qt::Edges> resizes;
    void startWindowResize(Qt::Edges edges) override { resizes.push_back(edges); }
};

}  // namespace

// An edge hands the resize to the window system only for a drag with the
// button held past the drag distance: a resize begun on a tap whose
// release has already come would follow the pointer until the next click.
TEST_F(WindowControllerTest, TheEdgesResizeOnADragAndNeverOnAClick) {
    ResizeRecordingWindow window;
    window.setResizable(true);
    window.show();
    const int distance = QApplication::startDragDistance();
    const Qt::Edges expected[] = {Qt::LeftEdge, Qt::RightEdge, Qt::TopEdge, Qt::BottomEdge};
    for (size_t i = 0; i < 4; ++i) {
        QWidget* edge = window.resizeEdges()[i];
        SCOPED_TRACE(edge->objectName().toStdString());
        window.resizes.clear();
        const QPoint at(1, 1);
        // First round: press and release at the same point, then move 150 by 80 with no button
        // held; no resize may follow.
        QTest::mousePress(edge, Qt::LeftButton, {}, at);
        QTest::mouseRelease(edge, Qt::LeftButton, {}, at);
        movePointer(edge, at + QPoint(150, 80), Qt::NoButton);
        EXPECT_TRUE(window.resizes.empty()) << "a click resized the window";

        QTest::mousePress(edge, Qt::LeftButton, {}, at);
        // A move of distance-1 stays within the drag distance; the next move reaches distance on
        // both axes. Exactly one resize with this edge is expected, even though the pointer keeps
        // moving after it.
        movePointer(edge, at + QPoint(0, distance - 1), Qt::LeftButton);
        EXPECT_TRUE(window.resizes.empty()) << "a move within the drag distance";
        movePointer(edge, at + QPoint(distance, distance), Qt::LeftButton);
        movePointer(edge, at + QPoint(40, 40), Qt::LeftButton);
        QTest::mouseRelease(edge, Qt::LeftButton, {}, at + QPoint(40, 40));
        EXPECT_EQ(window.resizes, std::vector<Qt::Edges>{expected[i]});
    }
}
