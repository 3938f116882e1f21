/*
 * Tests AppDelegate's launch, file opening, reopening and window handling with every outside
 * effect replaced. Launch steps, window factories and the handshake observer append to `events`,
 * so each test checks order and counts there. Fake controllers keep what they were given,
 * uninstall requests are collected, and errors go to a string stream. An in-process distributed
 * notification center carries the launch handshake. The fixture resets the paths generator,
 * settings and scanning-manager singletons on both sides of each test. Most checks drain the main
 * queue first, because the delegate defers much of its work to the next turn.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/SingleAppItem.h"
#include "foundation/AppNotification.h"
#include "foundation/MessageFolder.h"
#include "foundation/PathsGenerator.h"
#include "platform/DistributedNotificationCenter.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "platform/Text.h"
#include "settings/UserDefaultsSettings.h"
#include "shell/AppDelegate.h"
#include "strings/KnowledgeBaseUpdateDialogLocalizable.h"
#include "shell/StartScanningInLaunchedAppManager.h"
#include "ShellFixture.h"
#include "strings/DialogsLocalizable.h"
#include "support/ScriptedSheetPresenter.h"
#include "support/WindowActivation.h"
#include "tracking/PathForRemove.h"
#include "tracking/WatcherMessage.h"
#include "ui-kit/AlertPresenter.h"
#include "ui-kit/ProgramWindows.h"
#include "ui-kit/QuickLookController.h"

namespace {

struct FakeMainWindow : MainWindowController {
    // The fake takes the delegate's main window size, so the placement test measures the real
    // dimensions.
    FakeMainWindow() { widget->resize(AppDelegate::kMainWindowWidth, AppDelegate::kMainWindowHeight); }
    QWidget* window() const override { return widget.get(); }
    // Without a frame of the window system's, as the program's main window.
    std::unique_ptr<QWidget> widget = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
};

struct FakeFastRemove : RemoveFromNotificationController {
    // Both methods show the widget, so visibility-based tests can see that the window was brought
    // up.
    void addPathsForRemove(const std::vector<std::shared_ptr<PathForRemove>>& paths) override {
        records.insert(records.end(), paths.begin(), paths.end());
        widget->show();
    }
    void addAppItemsForRemove(const std::vector<std::shared_ptr<BaseAppItem>>& items) override {
        appItems.insert(appItems.end(), items.begin(), items.end());
        widget->show();
    }
    QWidget* window() const override { return widget.get(); }
    std::vector<std::shared_ptr<PathForRemove>> records;
    std::vector<std::shared_ptr<BaseAppItem>> appItems;
    std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
};

// A delegate whose launch steps, windows and drop coordinator are recorders.
class AppDelegateTest : public ShellTest {
protected:
    // The center is installed before the handshake observer and the delegate's launch use it. The
    // observer records "handshake" when the launch announcement arrives.
    AppDelegateTest() {
        PathsGenerator::resetForTesting();
        UserDefaultsSettings::resetForTesting();
        platform::setDistributedNotificationCenter(center);
        StartScanningInLaunchedAppManager::resetForTesting();
        m_announcement = center->addObserver(
            std::string(StartScanningInLaunchedAppManager::kDidFinishLaunchingNotificationName),
            "com.quorvel.TrovikIdentifierToStartScanning", [this] { events.push_back("handshake"); });

        AppDelegate::LaunchSteps steps;
        // Each step only appends its own name, so `events` shows the order in which the delegate
        // runs them.
        auto record = [this](const char* name) { return [this, name] { events.push_back(name); }; };
        steps.restoreAccessToFolders = record("restoreAccessToFolders");
        steps.useLightAppearance = record("useLightAppearance");
        steps.startCrashReporter = record("startCrashReporter");
        steps.fixPreviousBadDecisions = record("fixPreviousBadDecisions");
        steps.restartMonitorTrashFolderIfNeeded = record("restartMonitorTrashFolderIfNeeded");
        steps.createPromoManager = record("createPromoManager");
        steps.loadKnowledgeBase = record("loadKnowledgeBase");
        delegate.setLaunchSteps(steps);
        // The factories keep the object they made in the fixture, so tests can inspect the very
        // window the delegate got.
        delegate.setMainWindowFactory([this] {
            events.push_back("mainWindow");
            mainWindow = std::make_shared<FakeMainWindow>();
            return mainWindow;
        });
        delegate.setRemoveFromNotificationFactory([this] {
            events.push_back("fastRemoveWindow");
            fastRemove = std::make_shared<FakeFastRemove>();
            return fastRemove;
        });
        delegate.setUninstallPaths([this](const std::vector<std::string>& paths) { uninstalled.push_back(paths); });
        delegate.setErrorStream(&errors);
        // The message folder must exist before any test writes a message into it.
        EXPECT_TRUE(message_folder::prepare().ok());
    }
    ~AppDelegateTest() override {
        // The queue is drained first, so deferred work runs while the fakes and center are still
        // installed. Only then are the singletons reset.
        platform::drainMainQueue();
        StartScanningInLaunchedAppManager::resetForTesting();
        platform::setDistributedNotificationCenter(nullptr);
        UserDefaultsSettings::resetForTesting();
        PathsGenerator::resetForTesting();
    }

    // The launch with `opened` delivered between its two steps, as the program does.
    void launch(const std::vector<std::string>& opened) {
        // Files opened at launch are delivered between the two launch calls.
        delegate.applicationWillFinishLaunching();
        if (!opened.empty()) delegate.applicationOpenFiles(opened);
        delegate.applicationDidFinishLaunching();
    }
    std::string writeMessage(const std::vector<std::shared_ptr<PathForRemove>>& records) {
        WatcherMessage message;
        message.setPathsForRemove(records);
        // A failed save gives an empty path, which the tests check or pass on as a path that
        // cannot be read.
        return message.saveForTransmit().value_or("");
    }
    std::shared_ptr<PathForRemove> trashedApp() const {
        return PathForRemove::initWithPathTypeForBundleId(m_bundle.root().home() + "/.Trash/Some App.app", 0,
                                                          "com.example.app");
    }
    std::string application() const {
        // Writing an Info.plist makes the folder look like an application bundle.
        m_bundle.root().write("/Applications/Some App.app/Contents/Info.plist", "<plist/>");
        return "/Applications/Some App.app";
    }
    int count(const std::string& event) const { return int(std::count(events.begin(), events.end(), event)); }

    std::shared_ptr<platform::InProcessDistributedNotificationCenter> center =
        std::make_shared<platform::InProcessDistributedNotificationCenter>();
    platform::ObserverToken m_announcement;
    AppDelegate delegate;
    std::vector<std::string> events;
    std::shared_ptr<FakeMainWindow> mainWindow;
    std::shared_ptr<FakeFastRemove> fastRemove;
    std::vector<std::vector<std::string>> uninstalled;
    std::ostringstream errors;
};

}  // namespace

TEST_F(AppDelegateTest, LaunchRunsInItsOrderAndAnnouncesItselfOnTheNextTurn) {
    launch({});
    // The main window comes last, after all seven steps.
    EXPECT_EQ(events, (std::vector<std::string>{"restoreAccessToFolders", "useLightAppearance", "startCrashReporter",
                                                "fixPreviousBadDecisions", "restartMonitorTrashFolderIfNeeded",
                                                "createPromoManager", "loadKnowledgeBase", "mainWindow"}));
    ASSERT_TRUE(mainWindow);
    EXPECT_TRUE(mainWindow->widget->isVisible());
    // The handshake needs two turns: one to post the announcement and one to deliver it.
    platform::drainMainQueue();  // the handshake's turn
    platform::drainMainQueue();  // its announcement's delivery
    EXPECT_EQ(events.back(), "handshake");
    EXPECT_EQ(StartScanningInLaunchedAppManager::shared().getLaunchedAppType(), 2);

    // Applications in the Trash to remove reach the remove-from-notification window.
    auto item = std::shared_ptr<BaseAppItem>(SingleAppItem::initWithIdentifier(nullptr));
    // The notification carries the items under its items key, and the delegate hands them to the
    // remove-from-notification window on the next turn.
    platform::NotificationCenter::defaultCenter().post(
        std::string(kRemoveAppsInTrashNotificationName), nullptr,
        {{std::string(kRemoveAppsInTrashNotificationItemsKey), std::vector<std::shared_ptr<BaseAppItem>>{item}}});
    platform::drainMainQueue();
    ASSERT_TRUE(fastRemove);
    EXPECT_EQ(fastRemove->appItems, std::vector<std::shared_ptr<BaseAppItem>>{item});
    EXPECT_EQ(delegate.getFastRemoveCtrl(), fastRemove);
    delegate.closeFastRemoveCtrl();
    // Closing drops the delegate's reference to the controller.
    EXPECT_EQ(delegate.getFastRemoveCtrl(), nullptr);
}

// A knowledge base that cannot be read is said in an alert on the window
// the launch made, once the launch is done.
TEST_F(AppDelegateTest, AnUnreadableKnowledgeBaseIsSaidOnTheMainWindow) {
    auto sheets = ScriptedSheetPresenter::install();
    const std::string problem = "The knowledge base embedded in the program (/x/auth.cer) cannot be read.";
    AppDelegate::LaunchSteps steps;
    steps.knowledgeBaseProblem = [&]() -> std::optional<std::string> { return problem; };
    // These steps replace the constructor's recorded ones and set only the knowledge-base problem.
    delegate.setLaunchSteps(steps);
    launch({});
    // The alert waits for the turn after the launch, so it can find the main window the launch
    // made.
    EXPECT_TRUE(sheets->openAlerts.empty()) << "not before the launch is done";
    platform::drainMainQueue();
    ASSERT_EQ(sheets->openAlerts.size(), 1u);
    ASSERT_TRUE(mainWindow);
    EXPECT_EQ(sheets->openAlerts[0].window, sheetWindowForWidget(mainWindow->widget.get()));
    EXPECT_NE(sheets->openAlerts[0].alert.informativeText.find(problem), std::string::npos);
    // The program's own texts around it come from its table.
    EXPECT_EQ(sheets->openAlerts[0].alert.messageText, KnowledgeBaseUpdateDialogLocalizable::unreadableTitle());
    EXPECT_EQ(sheets->openAlerts[0].alert.informativeText,
              KnowledgeBaseUpdateDialogLocalizable::unreadableMessageWithReason(problem));
    // The problem is also written to the error stream.
    EXPECT_NE(errors.str().find(problem), std::string::npos);
    // The sheet is answered and the queue drained, so its completion runs before the fixture is
    // torn down.
    EXPECT_TRUE(sheets->answer(platform::kAlertFirstButtonReturn));
    platform::drainMainQueue();
}

TEST_F(AppDelegateTest, MessageWithRecordsShowsOnlyTheRemoveFromNotificationWindow) {
    const std::string message = writeMessage({trashedApp()});
    ASSERT_FALSE(message.empty());
    launch({message});
    platform::drainMainQueue();
    // A message with records opens only the remove-from-notification window and never makes the
    // main window.
    EXPECT_EQ(count("mainWindow"), 0);
    ASSERT_EQ(count("fastRemoveWindow"), 1);
    ASSERT_EQ(fastRemove->records.size(), 1u);
    EXPECT_EQ(fastRemove->records[0]->path(), m_bundle.root().home() + "/.Trash/Some App.app");
    EXPECT_FALSE(platform::fileExists(message)) << "a message that was read is deleted";
    EXPECT_FALSE(delegate.isMainWindowOpened());
    EXPECT_TRUE(errors.str().empty());
}

TEST_F(AppDelegateTest, MessageWithoutRecordsShowsTheMainWindowOnTheNextTurn) {
    const std::string message = writeMessage({});
    launch({message});
    EXPECT_EQ(count("mainWindow"), 0) << "not at launch";
    platform::drainMainQueue();
    EXPECT_EQ(count("mainWindow"), 1);
    EXPECT_EQ(count("fastRemoveWindow"), 0);
    EXPECT_TRUE(platform::fileExists(message)) << "kept: it yielded nothing";
    // A message that yielded nothing is kept and named on the error stream.
    EXPECT_NE(errors.str().find(message), std::string::npos);

    // Without a remove-from-notification window of its own yet, a message
    // with records also ends in the main window.
    delegate.setRemoveFromNotificationFactory([] { return nullptr; });
    EXPECT_TRUE(delegate.applicationOpenFile(writeMessage({trashedApp()})));
    platform::drainMainQueue();
    EXPECT_EQ(count("mainWindow"), 1);
}

TEST_F(AppDelegateTest, ApplicationAndMessageTogetherCreateTheMainWindow) {
    const std::string app = application();
    launch({app, writeMessage({trashedApp()})});
    EXPECT_EQ(count("mainWindow"), 1) << "at launch, because an application was opened";
    // The application path goes to the uninstall callback as one batch.
    EXPECT_EQ(uninstalled, (std::vector<std::vector<std::string>>{{app}}));
    platform::drainMainQueue();
    EXPECT_EQ(count("mainWindow"), 1);
    EXPECT_EQ(count("fastRemoveWindow"), 1) << "the message is processed too";
}

TEST_F(AppDelegateTest, OpenFileAlwaysAnswersYes) {
    launch({});
    // The paths are a missing message, an application bundle and an empty string. Each one still
    // answers true.
    for (const std::string& path : {std::string("/nowhere/file.trfortk"), application(), std::string("")}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(delegate.applicationOpenFile(path));
    }
    platform::drainMainQueue();
    EXPECT_EQ(count("mainWindow"), 1);
}

TEST_F(AppDelegateTest, MainWindowIsCentredRaisedAndMadeOnce) {
    launch({});
    ASSERT_TRUE(mainWindow);
    QWidget* window = mainWindow->widget.get();
    // Centred 30 points above the middle where that fits (the main window's
    // tests on a large screen). This screen is narrower than the window,
    // which has no least size: it keeps its height and its place above the
    // middle, which fit, and takes the screen's width from its left edge.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_LT(screen.width(), 1000);
    ASSERT_GT(screen.height(), 697 + 60);
    // Worked example: on a screen 900 high, (900 − 697) × 0.5 − 30 = 71.5, which rounds to 72
    // points below the top. The width is clipped to the screen's width.
    EXPECT_EQ(window->frameGeometry(), QRect(screen.x(), screen.y() + int(std::lround((screen.height() - 697) * 0.5 - 30)),
                                             screen.width(), 697));

    window->move(window->pos() + QPoint(13, 17));
    const QRect moved = window->geometry();
    // A second call must neither make a new window nor move the existing one back to its first
    // place.
    delegate.createWindowController();
    EXPECT_EQ(count("mainWindow"), 1);
    EXPECT_EQ(window->geometry(), moved);
    // The static accessor answers only for the delegate registered with setShared.
    EXPECT_EQ(AppDelegate::sharedMainWindowCtrl(), nullptr) << "this delegate is not the program's";
    AppDelegate::setShared(&delegate);
    EXPECT_EQ(AppDelegate::sharedMainWindowCtrl(), mainWindow);
    AppDelegate::setShared(nullptr);
}

TEST_F(AppDelegateTest, ReactivationBringsTheMainWindowOnlyWhenNoWindowIsVisible) {
    launch({});
    ASSERT_TRUE(mainWindow);
    mainWindow->widget->hide();
    // Removing an item opens the remove-from-notification window on the next turn.
    delegate.removeAppItem({std::shared_ptr<BaseAppItem>(SingleAppItem::initWithIdentifier(nullptr))});
    platform::drainMainQueue();
    ASSERT_TRUE(fastRemove && fastRemove->widget->isVisible());
    delegate.applicationDidBecomeActive();
    EXPECT_FALSE(mainWindow->widget->isVisible()) << "the other window is visible";

    fastRemove->widget->hide();
    // Once no window is visible, activation shows the main window again.
    delegate.applicationDidBecomeActive();
    EXPECT_TRUE(mainWindow->widget->isVisible());
}

// A later launch without files: the windows there come forward, and the main
// window is made only when there is none at all.
TEST_F(AppDelegateTest, ReopenShowsTheWindowsThereOrTheMainWindow) {
    // The fast-remove window is made through removeAppItem, so reopen finds a window without any
    // main window.
    delegate.removeAppItem({std::shared_ptr<BaseAppItem>(SingleAppItem::initWithIdentifier(nullptr))});
    platform::drainMainQueue();
    ASSERT_TRUE(fastRemove);
    fastRemove->widget->hide();
    delegate.reopen();
    EXPECT_TRUE(fastRemove->widget->isVisible());
    EXPECT_EQ(count("mainWindow"), 0);

    delegate.closeFastRemoveCtrl();
    // After the only window is closed, reopen makes the main window. Later reopens only show it
    // again.
    delegate.reopen();
    ASSERT_EQ(count("mainWindow"), 1);
    mainWindow->widget->hide();
    delegate.reopen();
    EXPECT_TRUE(mainWindow->widget->isVisible());
    EXPECT_EQ(count("mainWindow"), 1);
}

// A later launch after Hide: the program comes back with every window the
// Hide put away, in the order they lay, the focus where it was; the main
// window comes in front only when the user had minimised it himself.
TEST_F(AppDelegateTest, ReopenAfterHideBringsBackEveryWindowItPutAway) {
    delegate.reopen();
    ASSERT_TRUE(mainWindow);
    QWidget* main = mainWindow->widget.get();
    QWidget preferences;
    preferences.resize(320, 240);
    // The main window is either shown or minimised by the user before Hide. Preferences is
    // activated last, so it is in front when both are shown.
    for (const bool mainMinimisedFirst : {false, true}) {
        SCOPED_TRACE(mainMinimisedFirst ? "the main window minimised by the user first" : "all shown");
        main->showNormal();
        preferences.show();
        ASSERT_TRUE(activateAndWait(main));
        ASSERT_TRUE(activateAndWait(&preferences));
        if (mainMinimisedFirst) main->showMinimized();
        // Hide minimises every program window, as the check on preferences confirms.
        hideProgramWindows();
        ASSERT_TRUE(preferences.isMinimized());
        delegate.reopen();
        EXPECT_FALSE(preferences.isMinimized());
        EXPECT_FALSE(main->isMinimized());
        EXPECT_TRUE(main->isVisible());
        QWidget* front = mainMinimisedFirst ? main : &preferences;
        QWidget* back = mainMinimisedFirst ? &preferences : main;
        EXPECT_TRUE(QTest::qWaitForWindowActive(front, 10000));
        const std::vector<QWidget*> order = programWindowsFromBottomToTop();
        // The position in the bottom-to-top list shows stacking, so `back` must come before
        // `front`.
        const auto at = [&](QWidget* window) { return std::find(order.begin(), order.end(), window) - order.begin(); };
        EXPECT_LT(at(back), at(front));
    }
}

TEST_F(AppDelegateTest, FinderConfirmation) {
    auto sheets = ScriptedSheetPresenter::install();
    auto& settings = UserDefaultsSettings::GetInstance();
    QWidget window;
    std::vector<bool> answers;
    auto ask = [&](QWidget* on, bool apps) {
        delegate.showConfirmationFinderAlertUsingWindowAboutApplicationsWithCompletionHandler(
            on, apps, [&](bool yes) { answers.push_back(yes); });
        platform::drainMainQueue();
    };
    auto answer = [&](int64_t code, bool checked) {
        ASSERT_TRUE(sheets->answer(code, checked));
        platform::drainMainQueue();
    };
    // Confirm is the first button and cancel the second.
    const int64_t confirm = platform::kAlertFirstButtonReturn, cancel = platform::kAlertFirstButtonReturn + 1;

    // With no window, the handler answers true at once and shows no sheet.
    ask(nullptr, true);
    EXPECT_EQ(answers, std::vector<bool>{true}) << "without a window: YES, nothing shown";
    EXPECT_TRUE(sheets->alertsShown.empty());

    // The presenter refuses to show the sheet, which must answer false and leave the "shown" mark
    // unset.
    sheets->refuse = true;
    ask(&window, true);
    EXPECT_EQ(answers, (std::vector<bool>{true, false})) << "a sheet that cannot be shown confirms nothing";
    EXPECT_FALSE(settings.wasConfirmationFinderAlertShown()) << "and does not count as shown";
    sheets->refuse = false;

    ask(&window, true);
    ASSERT_EQ(sheets->openAlerts.size(), 1u);
    EXPECT_EQ(sheets->openAlerts[0].window, sheetWindowForWidget(&window));
    const auto& first = sheets->openAlerts[0].alert;
    EXPECT_FALSE(first.suppressionTitle) << "the first one never offers the check box";
    EXPECT_EQ(first.messageText, DialogsLocalizable::finderAlertAboutApplicationsTitle());
    EXPECT_EQ(first.informativeText, DialogsLocalizable::finderAlertAboutApplicationsText());
    EXPECT_EQ(ScriptedSheetPresenter::buttonTitles(first),
              (std::vector<std::string>{DialogsLocalizable::finderAlertConfirmButtonTitle(),
                                        DialogsLocalizable::finderAlertCancelButtonTitle()}));
    // The shown mark is set only once a sheet was actually answered.
    answer(confirm, false);
    EXPECT_TRUE(settings.wasConfirmationFinderAlertShown());

    ask(&window, false);
    ASSERT_EQ(sheets->openAlerts.size(), 1u);
    const auto& second = sheets->openAlerts[0].alert;
    // After the first sheet, later sheets offer the "don't show" check box.
    EXPECT_TRUE(second.suppressionTitle);
    EXPECT_EQ(second.messageText, DialogsLocalizable::finderAlertAboutItemsTitle());
    EXPECT_EQ(second.informativeText, DialogsLocalizable::finderAlertAboutItemsText());
    // The ticked box is stored even though the answer is cancel, which answers false.
    answer(cancel, true);  // ticked, then cancelled
    EXPECT_TRUE(settings.dontShowConfirmationFinderAlert());

    ask(&window, true);
    // Only two sheets ever appeared, because the suppressed third request answers true without a
    // sheet.
    EXPECT_EQ(sheets->alertsShown.size(), 2u) << "no sheet once suppressed";
    EXPECT_EQ(answers, (std::vector<bool>{true, false, true, false, true}));
}

// Every file the helper's message gate refuses is neither read nor deleted,
// and the delegate names it on standard error; the launch goes on to the
// main window.
TEST_F(AppDelegateTest, RefusedMessagesAreNamedAndKept) {
    // Every message is written under the message folder, and the cases vary one property each so
    // the gate refuses them.
    const std::string folder = message_folder::path();
    std::string valid;
    {
        // One valid encoded message is reused as the body of every case. Only the file's place,
        // name, kind, size or owner makes it unacceptable.
        WatcherMessage message;
        message.setPathsForRemove({trashedApp()});
        valid = *message.encode();
    }
    const std::string home = m_bundle.root().home();
    auto write = [&](const std::string& path, const std::string& body) {
        EXPECT_TRUE(platform::writeFileAtomically(path, body).ok());
        return path;
    };
    struct Case {
        const char* name;
        std::function<std::string()> make;
    };
    const std::vector<Case> cases = {
        {"link to a message", [&] {
             write(home + "/elsewhere.trfortk", valid);
             platform::createSymbolicLink(folder + "/link.trfortk", home + "/elsewhere.trfortk");
             return folder + "/link.trfortk";
         }},
        {"outside the folder", [&] { return write(home + "/outside.trfortk", valid); }},
        {"a name that would break the line", [&] { return write(home + "/two\nlines\x1b[2J\xff.trfortk", valid); }},
        {"wrong extension", [&] { return write(folder + "/message.txt", valid); }},
        {"oversized", [&] { return write(folder + "/big.trfortk", valid + std::string(1024 * 1024, ' ')); }},
        {"FIFO", [&] {
             ::mkfifo(platform::toPhysical(folder + "/fifo.trfortk").c_str(), 0600);
             return folder + "/fifo.trfortk";
         }},
        {"folder", [&] {
             platform::createDirectory(folder + "/folder.trfortk");
             return folder + "/folder.trfortk";
         }},
        {"another owner", [&] {
             const std::string path = write(folder + "/owner.trfortk", valid);
             // Changing the owner needs privileges. Without them the case returns an empty path
             // and is skipped.
             return ::chown(platform::toPhysical(path).c_str(), 4242, 4242) == 0 ? path : std::string();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.make();
        if (path.empty()) {
            std::cout << "[  SKIPPED ] cannot change the owner here\n";
            continue;
        }
        const auto before = platform::fileInfo(path, false);
        ASSERT_TRUE(before);
        // The stream is cleared for each case, so the checks below see only this refusal's output.
        errors.str("");
        delegate.processOpenPaths({path});
        platform::drainMainQueue();
        const auto after = platform::fileInfo(path, false);
        ASSERT_TRUE(after) << "not deleted";
        // The same inode shows the file was neither deleted nor replaced.
        EXPECT_EQ(after->inode, before->inode);
        const std::string said = errors.str();
        // The path is looked for in its terminal-escaped form and must take exactly one line, even
        // for the name holding a newline and escape codes.
        EXPECT_NE(said.find(platform::escapedForTerminal(path)), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(count("fastRemoveWindow"), 0);
    }
    // The main window is made at the first refusal and reused after that.
    EXPECT_EQ(count("mainWindow"), 1) << "each refusal leads to the main window";
    // The file behind the link survives, so the link was not followed to delete it.
    EXPECT_TRUE(platform::fileExists(home + "/elsewhere.trfortk"));

    errors.str("");
    const std::string good = write(folder + "/good.trfortk", valid);
    delegate.processOpenPaths({good});
    platform::drainMainQueue();
    // An accepted message is read, deleted and handed to the remove-from-notification window
    // without any error.
    EXPECT_FALSE(platform::fileExists(good));
    EXPECT_EQ(count("fastRemoveWindow"), 1);
    EXPECT_TRUE(errors.str().empty());
}

TEST_F(AppDelegateTest, StaleFoldersGoAndLinksAreNeverFollowed) {
    const std::string support =
        m_bundle.root().home() + "/Library/Containers/com.quorvel.Brisqo/Data/Library/Application Support";
    auto& root = m_bundle.root();
    root.write(support + "/Brisqo/data.plist", "x");
    root.write(support + "/Bri\u200Csqo/data.plist", "x");
    root.write(support + "/Other/keep", "x");
    // Both listed folder names are removed from Application Support inside the container, and
    // other folders stay.
    AppDelegate::fixPreviousBadDecisions();
    EXPECT_FALSE(platform::fileExists(support + "/Brisqo"));
    EXPECT_FALSE(platform::fileExists(support + "/Bri\u200Csqo"));
    EXPECT_TRUE(platform::fileExists(support + "/Other/keep"));
    AppDelegate::fixPreviousBadDecisions();  // nothing left: no harm

    // A link standing for one of the folders goes as a link.
    root.write("/Users/Shared/target/keep", "x");
    root.symlink(support + "/Brisqo", "/Users/Shared/target");
    // The link itself is removed, while the folder it points to keeps its contents.
    AppDelegate::fixPreviousBadDecisions();
    EXPECT_FALSE(platform::fileInfo(support + "/Brisqo", false));
    EXPECT_TRUE(platform::fileExists("/Users/Shared/target/keep"));

    // A link on the way there is not followed.
    const std::string container = m_bundle.root().home() + "/Library/Containers/com.quorvel.Brisqo";
    platform::removeItem(container);
    root.write("/Users/Shared/elsewhere/Data/Library/Application Support/Brisqo/keep", "x");
    root.symlink(container, "/Users/Shared/elsewhere");
    // The container path is now a link, and cleanup does not pass through it, so the folder behind
    // it is kept.
    AppDelegate::fixPreviousBadDecisions();
    EXPECT_TRUE(platform::fileExists("/Users/Shared/elsewhere/Data/Library/Application Support/Brisqo/keep"));
}

TEST_F(AppDelegateTest, QuickLookPanelIsControlledByTheSharedController) {
    auto& controller = QuickLookController::sharedQuickLookController();
    auto* panel = QuickLookPreviewPanel::sharedPreviewPanel();
    EXPECT_TRUE(delegate.acceptsPreviewPanelControl(panel));
    // Beginning control links the shared controller and the panel both ways, and ending unlinks
    // both.
    delegate.beginPreviewPanelControl(panel);
    EXPECT_EQ(controller.previewPanel(), panel);
    EXPECT_EQ(panel->controller(), &controller);
    delegate.endPreviewPanelControl(panel);
    EXPECT_EQ(controller.previewPanel(), nullptr);
    EXPECT_EQ(panel->controller(), nullptr);
}
