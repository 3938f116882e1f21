// The remove-from-notification window: what it lists, its look, its closing
// rules and its title-bar buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QImage>
#include <QLabel>
#include <filesystem>
#include <set>

#include "QtTestApp.h"
#include "RunModelTestSupport.h"
#include "catalogue/BaseAppItem.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/PropertyList.h"
#include "review/views/SelectedFilesVC.h"
#include "settings/UserDefaultsSettings.h"
#include "shell/AppDelegate.h"
#include "shell/MainMenuDelegate.h"
#include "strings/DialogsLocalizable.h"
#include "support/SourceTree.h"
#include "tracking/PathForRemove.h"
#include "tracking/RemoveFromNotificationInfoData.h"
#include "tracking/views/RemoveFromNotificationWC.h"
#include "ui-kit/AlertPresenter.h"
#include "ui-kit/ClassicButtonClasses.h"

namespace {

// A main window controller that owns a plain, empty widget; the delegate's factory counts each one
// made.
struct FakeMainWindow : MainWindowController {
    QWidget* window() const override { return widget.get(); }
    std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
};

// Sheets held open until the test answers them; the check box as the test sets it.
struct HeldSheets : AlertPresenter {
    // Every alert shown, in order; `pending` holds the completion of the latest sheet until the
    // test answers it.
    std::vector<std::shared_ptr<ColoredAlert>> shown;
    Completion pending;
    bool tickCheckBox = false;
    void beginSheetModalForWindow(const std::shared_ptr<ColoredAlert>& alert, QWidget*, Completion c) override {
        shown.push_back(alert);
        pending = std::move(c);
    }
    void runModal(const std::shared_ptr<ColoredAlert>&, Completion) override { ADD_FAILURE() << "no modal alert"; }
    // While an answer is pending, any window is reported as showing a sheet.
    bool windowShowsSheet(const QWidget*) const override { return pending != nullptr; }
    void answer(int64_t response) {
        // The check box state is written onto the alert before the completion runs, because the
        // window reads that state inside its completion.
        shown.back()->suppressionButtonState = tickCheckBox;
        // The completion is moved out and cleared before it is called, so `pending` is already
        // empty while it runs, and a sheet shown from inside the completion keeps its own
        // `pending`.
        auto c = std::move(pending);
        pending = nullptr;
        c(response);
    }
};

class RemoveFromNotificationWCTest : public RunModelFixture {
protected:
    static constexpr const char* kTrashedAlpha = "/Users/tester/.Trash/Alpha.app";

    void SetUp() override {
        // Creates the Qt application before the fixture's setup, so that widgets can be made.
        qtTestApp();
        RunModelFixture::SetUp();
        UserDefaultsSettings::resetForTesting();
        AlertPresenter::setSharedForTesting(sheets);
        // The title-bar buttons' images come from the program's bundle.
        const auto resources = std::filesystem::path(root.phys(std::string(kProgramPath) + "/Contents/Resources"));
        std::filesystem::create_directories(resources);
        for (const auto& image : std::filesystem::directory_iterator(brisqoSourceDir() / "resources" / "images"))
            std::filesystem::copy_file(image.path(), resources / image.path().filename(),
                                       std::filesystem::copy_options::skip_existing);
        // The bundle name contains markup, so a test can check that the title label shows it as
        // plain text.
        platform::writePropertyList(std::string(kProgramPath) + "/Contents/Info.plist",
                                    platform::PlistDict{{"CFBundleName", "Brisqo <b>Pro</b>"},
                                                        {"CFBundleIdentifier", "com.quorvel.Brisqo-Pro"}});
        platform::Bundle::setMainBundleForTesting(platform::Bundle::bundleWithPath(kProgramPath));
        makeDelegate();
    }
    // Clears the shared delegate and destroys the old one, then drains the queue so its queued
    // work finishes before a new delegate is made; the closing test calls this for each case.
    void makeDelegate() {
        AppDelegate::setShared(nullptr);
        delegate.reset();
        platform::drainMainQueue();
        delegate = std::make_unique<AppDelegate>();
        delegate->setMainWindowFactory([this] {
            ++mainWindowsMade;
            return std::make_shared<FakeMainWindow>();
        });
        // Each window made is wired to the test's quit counter and option-key flag. Only a weak
        // reference is kept, so a test can see when the window has been released.
        delegate->setRemoveFromNotificationFactory([this] {
            auto controller = RemoveFromNotificationWC::create();
            controller->terminate = [this] { ++quits; };
            controller->isOptionKeyDown = [this] { return optionHeld; };
            made = controller;
            return controller;
        });
        AppDelegate::setShared(delegate.get());
    }
    void TearDown() override {
        AppDelegate::setShared(nullptr);
        delegate.reset();
        platform::drainMainQueue();
        AlertPresenter::setSharedForTesting(nullptr);
        platform::Bundle::setMainBundleForTesting(nullptr);
        UserDefaultsSettings::resetForTesting();
        RunModelFixture::TearDown();
    }

    // The helper's message about Alpha, trashed, and one remains file of it.
    std::vector<std::shared_ptr<PathForRemove>> messageAboutAlpha() {
        // Alpha's bundle in the Trash carries Alpha's identifier; the bundle record has type 0 and
        // the remains record type 8. Both sizes are set in advance, so nothing is measured.
        writeBundle(kTrashedAlpha, {{"CFBundleIdentifier", "com.example.alpha"}});
        const std::string cache = std::string(kCaches) + "com.example.alpha.reported";
        root.write(cache, "reported");
        auto bundle = PathForRemove::initWithPathTypeForBundleId(kTrashedAlpha, 0, "com.example.alpha");
        auto remains = PathForRemove::initWithPathTypeForBundleId(cache, 8, "com.example.alpha");
        bundle->setSize(1000);
        remains->setSize(10);
        return {bundle, remains};
    }
    // The delegate's window for a message, shown.
    RemoveFromNotificationWC& openWithMessage() {
        // The delegate makes and shows the window through the main queue, so the queue is drained
        // before the window is looked up.
        delegate->removePaths(messageAboutAlpha());
        platform::drainMainQueue();
        EXPECT_TRUE(made.lock());
        return *made.lock();
    }
    // A set, so the checks ignore the order in which the items were listed.
    std::set<std::string> listedPaths(const RemoveFromNotificationWC& window) const {
        std::set<std::string> paths;
        for (const auto& item : window.removeData()->itemsCollector()->itemsForRemove()) paths.insert(item->pathOfItem());
        return paths;
    }

    std::shared_ptr<HeldSheets> sheets = std::make_shared<HeldSheets>();
    std::unique_ptr<AppDelegate> delegate;
    std::weak_ptr<RemoveFromNotificationWC> made;
    int mainWindowsMade = 0;
    int quits = 0;
    bool optionHeld = false;
};

}  // namespace

TEST_F(RemoveFromNotificationWCTest, AMessageShowsTheReportedPathsAndTheApplicationsFilesInTheReviewPanel) {
    auto& window = openWithMessage();
    ASSERT_TRUE(window.window()->isVisible());
    // It opens in the middle of the screen, not where it was made: centred
    // along each side of the screen it fits on, else from the screen's edge,
    // with room above for the title bar.
    const QRect screen = window.window()->screen()->availableGeometry();
    const QRect frame = window.window()->geometry();
    SCOPED_TRACE(testing::Message() << frame.x() << "," << frame.y() << " on " << screen.width() << "x"
                                    << screen.height());
    // A tolerance of one pixel allows for rounding when the window is centred.
    if (frame.width() <= screen.width())
        EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1);
    else
        EXPECT_EQ(frame.left(), screen.left());
    EXPECT_GE(frame.top(), screen.top() + 30);
    if (frame.height() + 30 <= screen.height()) EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1);
    // The reported paths first, then Alpha's files that are still there
    // (its cache listed once, whichever source named it first). The files
    // Beta uses too are never added: the window asks no shared-files question.
    const auto paths = listedPaths(window);
    // Five paths: the two reported ones, Alpha's bundle, Alpha's own cache and the remains entry.
    // The shared file and the shared helper are absent.
    EXPECT_EQ(paths, (std::set<std::string>{kTrashedAlpha, std::string(kCaches) + "com.example.alpha.reported",
                                            "/Applications/Alpha.app", alphaOwn->getPath(), withRemains->getPath()}));
    // The first item is the first path in the message, the trashed bundle.
    EXPECT_EQ(window.removeData()->itemsCollector()->itemsForRemove().front()->pathOfItem(), kTrashedAlpha);
    ASSERT_TRUE(window.removeDialogVC());
    EXPECT_TRUE(window.removeDialogVC()->isRemoveFromNotification());
    // The name is plain text, never markup.
    EXPECT_EQ(window.titleLabel()->text(), "Brisqo <b>Pro</b>");
    EXPECT_EQ(window.titleLabel()->textFormat(), Qt::PlainText);

    // A later message reaches the same window, which comes forward.
    const size_t before = window.removeData()->itemsCollector()->itemsForRemove().size();
    const std::string later = std::string(kCaches) + "com.example.later";
    root.write(later, "x");
    // A message about a different application still reaches the window already open, and adds
    // exactly one item to it.
    delegate->removePaths({PathForRemove::initWithPathTypeForBundleId(later, 8, "com.example.later")});
    platform::drainMainQueue();
    EXPECT_EQ(made.lock().get(), &window);
    EXPECT_EQ(window.removeData()->itemsCollector()->itemsForRemove().size(), before + 1);

    // The look, at the window's size, with the panel inside.
    window.window()->resize(RemoveFromNotificationWC::kWindowWidth, RemoveFromNotificationWC::kWindowHeight);
    QApplication::processEvents();
    const QImage image = window.window()->grab().toImage();
    image.save(QString::fromLatin1(BRISQO_GRAB_DIR) + "/RemoveFromNotificationWC.png");
    // Dividing by the device pixel ratio compares logical sizes, so the check holds on
    // high-density screens.
    EXPECT_EQ(image.size() / image.devicePixelRatio(),
              QSize(RemoveFromNotificationWC::kWindowWidth, RemoveFromNotificationWC::kWindowHeight));
    QWidget* panel = window.removeDialogVC()->view();
    EXPECT_TRUE(window.window()->isAncestorOf(panel));
    // The panel fills the window below the title bar: the window height minus the title height.
    EXPECT_EQ(panel->geometry().height(), RemoveFromNotificationWC::kWindowHeight - RemoveFromNotificationWC::kTitleHeight);
    std::set<QRgb> colours;
    // Samples every seventh pixel; more than four distinct colours shows that content was drawn,
    // not just a blank background.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 4u) << "the window draws its panel";
}

TEST_F(RemoveFromNotificationWCTest, ClosingBringsTheMainWindowForwardOrAsksOrQuits) {
    struct Case {
        const char* name;
        bool mainWindowOpen;
        bool alreadyTicked;
        std::optional<int64_t> answer;  // the sheet's answer, when it shows
        bool tick;
        int expectedQuits;
        int expectedMainWindows;  // made by the close
    };
    // An open main window means no sheet and no quit. Answer 0 (No) quits, answer 1 (Yes) makes a
    // main window, ticking the box also saves the setting, and a box ticked earlier skips the
    // sheet and quits.
    const Case cases[] = {
        {"main window open", true, false, std::nullopt, false, 0, 0},
        {"No quits", false, false, 0, false, 1, 0},
        {"Yes opens the main window", false, false, 1, false, 0, 1},
        {"Yes with the box ticked", false, false, 1, true, 0, 1},
        {"box ticked once: quits at once", false, true, std::nullopt, false, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeDelegate();
        quits = 0;
        sheets->shown.clear();
        sheets->tickCheckBox = c.tick;
        UserDefaultsSettings::GetInstance().setDontShowAlertForRemoveFromNotification(c.alreadyTicked);
        if (c.mainWindowOpen) delegate->createWindowController();
        const int mainWindowsBefore = mainWindowsMade;
        auto& window = openWithMessage();
        window.quitButton()->click();
        EXPECT_EQ(sheets->shown.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            ASSERT_TRUE(sheets->pending);
            const auto& alert = sheets->shown.back();
            EXPECT_EQ(alert->messageText, DialogsLocalizable::closeAlertForRemoveFromNotificationTitle());
            EXPECT_EQ(alert->informativeText,
                      DialogsLocalizable::closeAlertForRemoveFromNotificationMessageForAppName("Brisqo <b>Pro</b>"));
            EXPECT_EQ(alert->suppressionButtonTitle, "Do not show this message again");
            ASSERT_EQ(alert->buttons().size(), 2u);
            EXPECT_EQ(alert->buttons()[0].title, "Yes");
            EXPECT_EQ(alert->buttons()[1].title, "No");
            sheets->answer(*c.answer);
        }
        platform::drainMainQueue();
        EXPECT_EQ(quits, c.expectedQuits);
        EXPECT_EQ(mainWindowsMade - mainWindowsBefore, c.expectedMainWindows);
        // The window is released and the delegate drops its controller only when the main window
        // takes over, either because it was open already or because the answer was Yes.
        const bool closedIntoMainWindow = c.mainWindowOpen || c.answer == 1;
        EXPECT_EQ(made.expired(), closedIntoMainWindow) << "released once the main window took over";
        EXPECT_EQ(delegate->getFastRemoveCtrl() == nullptr, closedIntoMainWindow);
        // The setting stays on once the box was ticked, whether earlier or on this close.
        EXPECT_EQ(UserDefaultsSettings::GetInstance().dontShowAlertForRemoveFromNotification(),
                  c.alreadyTicked || c.tick);
    }
}

TEST_F(RemoveFromNotificationWCTest, QuitFromTheMenuWithOnlyThisWindowActsAsItsCloseButton) {
    MainMenuDelegate menu;
    int menuQuits = 0;
    menu.terminate = [&] { ++menuQuits; };
    openWithMessage();
    // With only this window open, quitting from the menu shows the same close sheet as the
    // window's own button.
    menu.M1P6_tryToQuitApplicationFromMenu();
    ASSERT_EQ(sheets->shown.size(), 1u) << "the close sheet, as the red button shows it";
    // Answering Yes makes a main window; neither the menu's quit hook nor the window's is called,
    // and the delegate drops its controller.
    sheets->answer(1);
    platform::drainMainQueue();
    EXPECT_EQ(mainWindowsMade, 1);
    EXPECT_EQ(menuQuits, 0);
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(delegate->getFastRemoveCtrl(), nullptr);
}

TEST_F(RemoveFromNotificationWCTest, OptionOverTheGreenButtonZoomsInsteadOfEnteringFullScreen) {
    auto& window = openWithMessage();
    // The image name shown on hover depends on the option key: "-1" normally, the plain name while
    // option is held, and "-2" in full screen.
    EXPECT_EQ(window.greenButtonHoveredImageName(), "btn_green_select-1");
    optionHeld = true;
    EXPECT_EQ(window.greenButtonHoveredImageName(), "btn_green_select");
    // With option held, the green button maximizes the window and a second click restores it; full
    // screen is never entered.
    window.fullScreenButton()->click();
    QApplication::processEvents();
    EXPECT_TRUE(window.window()->windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(window.window()->windowState() & Qt::WindowFullScreen);
    window.fullScreenButton()->click();
    QApplication::processEvents();
    EXPECT_FALSE(window.window()->windowState() & Qt::WindowMaximized);

    optionHeld = false;
    window.fullScreenButton()->click();
    QApplication::processEvents();
    EXPECT_TRUE(window.window()->windowState() & Qt::WindowFullScreen);
    EXPECT_EQ(window.greenButtonHoveredImageName(), "btn_green_select-2");
    // In full screen the minimize button is disabled.
    EXPECT_TRUE(window.minimizeButton()->disabled());
    window.fullScreenButton()->click();
    QApplication::processEvents();
    EXPECT_FALSE(window.window()->windowState() & Qt::WindowFullScreen);
}

TEST_F(RemoveFromNotificationWCTest, TheRemainsOfTrashedApplicationsListEveryFileNotYetGone) {
    // Alpha's cache is gone already: it is left out.
    std::filesystem::remove(root.phys(alphaOwn->getPath()));
    delegate->removeAppItem({std::dynamic_pointer_cast<BaseAppItem>(alpha)});
    platform::drainMainQueue();
    auto window = made.lock();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->window()->isVisible());
    EXPECT_EQ(listedPaths(*window), (std::set<std::string>{"/Applications/Alpha.app", withRemains->getPath()}));
    // Files listed by Alpha belong to its domain in the window's items.
    for (const auto& item : window->removeData()->itemsCollector()->itemsForRemove()) {
        ASSERT_TRUE(item->domainIdentifier());
        // The items are found files, not reported ones, so none carries a path value for removal.
        EXPECT_FALSE(item->pathValueForRemove());
    }
}
