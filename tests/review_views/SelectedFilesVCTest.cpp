/*
 * Tests the panel SelectedFilesVC in its states: start, removing, stopped, finished, finished with
 * errors and all removed. These states are driven by removal runs, keys, the close sheet, the
 * presenter and the main window. The fixture installs fakes for the drag-and-drop coordinator, the
 * alert presenter, the preferences restart and the notification data. It opens a panel for Alpha's
 * full selection, from a notification's item list, or inside the main window, where it slides in.
 * Runs started by the first button are captured by the base fixture in `runs`; a test ends one by
 * `finish` with the items left unremoved, or by `report` with what went and then `completion`.
 * TestClock drives timers and slides, and drainMainQueue runs queued work before checks.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <thread>

#include "QtTestApp.h"
#include "RemoveDisplayTestSupport.h"
#include "ReviewMainWindow.h"
#include "RunModelTestSupport.h"
#include "ScriptedAlertPresenter.h"
#include "support/ProgramImages.h"
#include "TestClock.h"
#include "platform/Bundle.h"
#include "platform/FileChangeLock.h"
#include "platform/FileManager.h"
#include "support/StoppedLockHolder.h"
#include "foundation/AppNotification.h"
#include "foundation/BrowserSettingsNotice.h"
#include "review/RemoveDisplayFileItem.h"
#include "review/SpecificRemoveInfo.h"
#include "review/TrashManager.h"
#include "review/views/SelectedFilesDialogPurposeViewController.h"
#include "review/views/SelectedFilesVC.h"
#include "review/views/UnremovedFileHintWC.h"
#include "settings/UserDefaultsSettings.h"
#include "shell/DragAndDropInterfaces.h"
#include "shell/SelectedFilesVCPresenterFromApp.h"
#include "strings/SelectedFilesLocalizable.h"
#include "ui-kit/CustomButton.h"
#include "ui-kit/CustomButtonClasses.h"
#include "ui-kit/CustomProgressBar.h"

namespace {

using State = SelectedFilesVC::State;

// Counts what the panel asks of the drop coordinator.
struct CountingDrops : DragAndDropCoordinator {
    void uninstallPaths(const std::vector<std::string>&) override {}
    void resetPaths(const std::vector<std::string>&) override {}
    // Counted so tests can check that drops are disabled and enabled, and the dialog reported
    // closed, once per panel.
    int enables = 0, disables = 0, closedDialogs = 0;
    void enable() override { ++enables; }
    void disable() override { ++disables; }
    void onRemoveDialogClosed() override { ++closedDialogs; }
};

// The applications screen's presenter, or (`closesItsWindow`) the window of
// a notification, which closes without calling the completion.
struct FakePresenter : SelectedFilesVCPresenterController {
    bool ready = true;
    bool closesItsWindow = false;
    int closes = 0;
    void processCloseActionWithCompletion(std::function<void()> completion) override {
        ++closes;
        // A presenter whose window closes itself leaves the completion uncalled, and so does a
        // null completion.
        if (!closesItsWindow && completion) completion();
    }
    ApplicationsVCInterface* controller() const override { return nullptr; }
    // Cleared by a test so the presenter refuses a close while sliding.
    bool isReadyToWork() const override { return ready; }
};

// The close sheet, held open until the test answers it.
struct HeldSheets : AlertPresenter {
    std::vector<std::shared_ptr<ColoredAlert>> shown;
    std::vector<QWidget*> windows;
    Completion pending;
    // Only the latest completion is kept; windowShowsSheet reports a sheet while one waits for its
    // answer.
    void beginSheetModalForWindow(const std::shared_ptr<ColoredAlert>& alert, QWidget* window, Completion c) override {
        shown.push_back(alert);
        windows.push_back(window);
        pending = std::move(c);
    }
    // The panel is expected to use sheets only; a modal alert fails the test.
    void runModal(const std::shared_ptr<ColoredAlert>&, Completion) override { ADD_FAILURE() << "no modal alert"; }
    bool windowShowsSheet(const QWidget*) const override { return pending != nullptr; }
    // The completion is moved out and `pending` cleared before it is called. While it runs no
    // sheet is reported, and a completion that opens another sheet stores its own completion
    // without it being overwritten.
    void answer(int64_t response) {
        auto c = std::move(pending);
        pending = nullptr;
        c(response);
    }
};

// Notification data over a fixed list of items.
struct FakeNotificationData : RemoveFromNotificationInfoData {
    std::vector<RemoveDisplayItemPtr> items;
    bool successfullyRemoved = false;
    void fillRemoveDisplayInfo(RemoverDisplayInfo& info) override {
        for (const auto& item : items) info.addRemoveDisplayItem(item);
    }
    void validateIsAlreadyFullyRemovedInfoWithCompletion(const std::shared_ptr<RemoverDisplayInfo>& info,
                                                         std::function<void(bool)> completion) override {
        // The lambda keeps a shared pointer to the info, so the info lives until the completion
        // reports whether everything is already gone.
        info->checkAlreadyRemovedItemsWithCompletion([info, completion] { completion(info->isFullyRemoved()); });
    }
    void setIsSuccessfullyRemoved(bool removed) override { successfullyRemoved = removed; }
    void addItemsFrom(const RemoverDisplayInfo&) override {}
    // All items go into one group without a header.
    void addTo(RemoveDisplayItemsContainer& container) const override { container.addFileGroupItems(items); }
    std::shared_ptr<PurposeViewData> buildPurposeViewData() const override { return std::make_shared<CustomPurposeViewData>(); }
};

// Counts the events of one type that reach the object itself (also those
// its children left to it).
class EventCounter : public QObject {
public:
    EventCounter(QObject* watched, QEvent::Type type, int* count) : m_watched(watched), m_type(type), m_count(count) {
        watched->installEventFilter(this);
    }
    // The watched object must outlive the counter, since the destructor removes the filter from
    // it.
    ~EventCounter() override { m_watched->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_watched && event->type() == m_type) ++*m_count;
        // Returning false lets every event go on to its target; the counter only counts.
        return false;
    }

private:
    QObject* m_watched;
    QEvent::Type m_type;
    int* m_count;
};

class SelectedFilesVCTest : public RunModelFixture {
protected:
    // Settings are reset and every test hook installed before any panel is opened.
    void SetUp() override {
        qtTestApp();
        RunModelFixture::SetUp();
        UserDefaultsSettings::resetForTesting();
        SelectedFilesVC::setDragAndDropForTesting(drops);
        // Counts each call of the preferences restart instead of restarting anything.
        SelectedFilesVC::setKillAllPreferencesForTesting([this] { ++preferenceRestarts; });
        AlertPresenter::setSharedForTesting(sheets);
        // The buttons' images come from the program's bundle.
        useProgramBundleWithImages(root);
    }
    // The shared hint is closed first, then the panel and main window go, and queued main-queue
    // work runs while the fakes are still installed; only then are the hooks cleared and the
    // settings reset.
    void TearDown() override {
        UnremovedFileHintWC::sharedController().close();
        panel.reset();
        mainWindow.reset();
        platform::drainMainQueue();
        AlertPresenter::setSharedForTesting(nullptr);
        platform::Bundle::setMainBundleForTesting(nullptr);
        SelectedFilesVC::setKillAllPreferencesForTesting(nullptr);
        SelectedFilesVC::setDragAndDropForTesting(nullptr);
        UserDefaultsSettings::resetForTesting();
        RunModelFixture::TearDown();
    }

    // Selects the whole entry for the run, with the shared-files confirmation given, so the
    // current selection holds all of its files.
    static void tickWholly(const AppsContainerPtr& entry) {
        entry->dependenciesContainer()->setSelectionInRun(true, SelectionRun({entry}), SharedFilesConfirmation::Given);
    }
    // A panel of the application mode for Alpha with every file, its sizes known.
    SelectedFilesVC& openForAlpha() {
        tickWholly(alpha);
        return open(TrashManager::sharedInstance().buildCurrentSelectionSpecificRemoveInfo());
    }
    // Each call replaces the earlier panel. The size matches the 1000x697 the picture checks
    // expect, and draining the main queue runs the panel's queued work before the test looks.
    SelectedFilesVC& open(const std::shared_ptr<SpecificRemoveInfo>& info) {
        panel = std::make_unique<SelectedFilesVC>();
        panel->setSpecificRemoveInfo(info);
        panel->setPresenterController(&presenter);
        panel->view()->resize(1000, 697);
        platform::drainMainQueue();
        return *panel;
    }
    SelectedFilesVC& openFromNotification(std::vector<RemoveDisplayItemPtr> items) {
        notification->items = std::move(items);
        // The notification's window closes without calling the presenter's completion.
        presenter.closesItsWindow = true;
        panel = std::make_unique<SelectedFilesVC>();
        panel->setPresenterController(&presenter);
        panel->setRemoveFromNotificationInfo(notification);
        panel->view()->resize(1000, 697);
        platform::drainMainQueue();
        return *panel;
    }
    // Alpha's review opened by the applications screen of the program's main
    // window, slid in on the clock.
    SelectedFilesVC* openInMainWindow(TestClock& clock) {
        // Built once and reused by later calls in the same test.
        if (!mainWindow) mainWindow = std::make_unique<ReviewMainWindow>();
        tickWholly(alpha);
        SelectedFilesVC* shown = mainWindow->open(TrashManager::sharedInstance().buildCurrentSelectionSpecificRemoveInfo());
        // Advancing just past the slide leaves the panel in place before the test types on it.
        clock.advance(SelectedFilesVCPresenterFromApp::kSlideDuration + 0.01);
        return shown;
    }
    bool mainWindowShowsPanel() const { return mainWindow->showsPanel(); }
    void activateMainWindow() {
        QWidget* window = mainWindow->window();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, 30000));
    }
    // A key typed on the active main window, as the user types it.
    void type(Qt::Key key) {
        activateMainWindow();
        // With no widget given, QTest sends the key to the focus widget, as a user's keystroke
        // reaches it in the window activated above.
        QTest::keyClick(static_cast<QWidget*>(nullptr), key);
    }
    // Returns the run the click started, or null when it started none.
    std::shared_ptr<FakeRemoveRun> pressRemove() {
        const size_t before = runs.size();
        panel->firstButton()->click();
        return runs.size() > before ? runs.back() : nullptr;
    }
    std::string stateLine() const { return panel->underTitleLabel()->text().toStdString(); }
    std::string firstTitle() const { return panel->firstButton()->title(); }
    // Only file items have a path; any other item gives an empty string.
    static std::string pathOf(const std::shared_ptr<UnifiedRemoveItem>& item) {
        auto file = std::dynamic_pointer_cast<UnifiedRemoveFileItem>(item);
        return file ? file->getUnifiedRemoveFileItemPath() : std::string();
    }
    // The panel receives Escape and Return as program notifications, so these post them rather
    // than send key events.
    static void escape() { AppNotification::CreateNotificationWithName(kEscPressedNotificationName); }
    static void returnKey() { AppNotification::CreateKeyPressedNotificationWithCode(36); }
    // Names of the top-level group headers only, in order.
    std::vector<std::string> outlineGroups() const {
        std::vector<std::string> names;
        auto* model = panel->displayController();
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->kind(model->index(i, 0)) == SelectedFilesDataDisplayController::RowKind::Group)
                names.push_back(model->groupName(model->index(i, 0)));
        return names;
    }
    // The names of the rows under each group header of the panel's outline, in order.
    static std::vector<std::pair<std::string, std::vector<std::string>>> outlineRowsByGroup(SelectedFilesVC& shown) {
        std::vector<std::pair<std::string, std::vector<std::string>>> groups;
        auto* model = shown.displayController();
        for (int i = 0; i < model->rowCount(); ++i) {
            const QModelIndex at = model->index(i, 0);
            // Rows above the first header belong to no group and are dropped.
            if (model->kind(at) == SelectedFilesDataDisplayController::RowKind::Group)
                groups.emplace_back(model->groupName(at), std::vector<std::string>{});
            else if (!groups.empty())
                groups.back().second.push_back(model->rowData(at)->displayName);
        }
        return groups;
    }
    // The view is shown only for the grab and then hidden again, so later checks see it as before.
    QImage grab(const char* name) {
        panel->view()->show();
        QApplication::processEvents();
        QImage image = panel->view()->grab().toImage();
        image.save(QString::fromLatin1(BRISQO_GRAB_DIR) + "/" + name);
        panel->view()->hide();
        return image;
    }

    // Shared pointers, so the panel can keep the fakes it is handed through the test hooks.
    std::shared_ptr<CountingDrops> drops = std::make_shared<CountingDrops>();
    std::shared_ptr<HeldSheets> sheets = std::make_shared<HeldSheets>();
    std::shared_ptr<FakeNotificationData> notification = std::make_shared<FakeNotificationData>();
    FakePresenter presenter;
    std::unique_ptr<SelectedFilesVC> panel;
    std::unique_ptr<ReviewMainWindow> mainWindow;
    int preferenceRestarts = 0;
};

TEST_F(SelectedFilesVCTest, RemoveWaitsForEverySizeAndStaysOffForAnEmptyRun) {
    TestClock clock;
    // A file whose size is still being found: Start shows, Remove stays off.
    auto delegate = std::make_shared<FakeFileDelegate>(std::string(kCaches) + "com.example.late", 4096);
    delegate->sized = false;
    auto& shown = openFromNotification({RemoveDisplayFileItem::initWithDelegate(delegate)});
    EXPECT_EQ(shown.state(), State::Start);
    EXPECT_EQ(stateLine(), SelectedFilesLocalizable::dialogTitleAtStartForRemoveFromNotification());
    EXPECT_EQ(firstTitle(), SelectedFilesLocalizable::removeAtStart());
    EXPECT_EQ(shown.secondButton()->title(), SelectedFilesLocalizable::closeAtStartForRemoveFromNotification());
    EXPECT_EQ(shown.firstButton()->objectName(), "uaid:RemoveDialogFirstButton");
    EXPECT_FALSE(shown.firstButton()->isEnabled());
    EXPECT_EQ(pressRemove(), nullptr);
    delegate->sized = true;
    // The button comes on at the next pass of the possibility check, one pass interval later on
    // the test clock.
    clock.advance(RemoveDisplayInfoRemovePossibilityChecker::kPassInterval);
    EXPECT_TRUE(shown.firstButton()->isEnabled());

    // The application mode's texts; nothing to remove: off for good.
    open(std::make_shared<SpecificRemoveInfo>());
    EXPECT_EQ(stateLine(), SelectedFilesLocalizable::dialogTitleAtStart());
    EXPECT_EQ(panel->secondButton()->title(), SelectedFilesLocalizable::closeAtStart());
    EXPECT_FALSE(panel->firstButton()->isEnabled());
    EXPECT_EQ(pressRemove(), nullptr);
    clock.advance(RemoveDisplayInfoRemovePossibilityChecker::kPassInterval);
    EXPECT_FALSE(panel->firstButton()->isEnabled());
}

TEST_F(SelectedFilesVCTest, ARunShowsRemovingAndEndsFinishedWithTheCleanedSize) {
    auto& shown = openForAlpha();
    ASSERT_TRUE(shown.firstButton()->isEnabled());
    auto run = pressRemove();
    ASSERT_TRUE(run);
    EXPECT_EQ(shown.state(), State::Removing);
    EXPECT_EQ(stateLine(), SelectedFilesLocalizable::dialogTitleDuringRemove());
    EXPECT_EQ(firstTitle(), SelectedFilesLocalizable::stopDuringRemove());
    // During a run the first button answers to the Escape character.
    EXPECT_EQ(shown.firstButtonKeyEquivalent(), "\x1b");
    EXPECT_TRUE(shown.secondButton()->isHidden());
    EXPECT_FALSE(shown.progressBar()->isHidden());
    EXPECT_EQ(outlineGroups(), std::vector<std::string>{SelectedFilesLocalizable::removingItems()});
    const QImage removing = grab("ReviewPanelRemoving.png");
    // The grabbed image is in device pixels; dividing by the ratio gives back the logical 1000x697
    // the panel was sized to.
    EXPECT_EQ(removing.size() / removing.devicePixelRatio(), QSize(1000, 697));
    // The purpose line follows its container on every side.
    auto* purpose = shown.purposeTitleViewController();
    ASSERT_TRUE(purpose && purpose->parentWidget());
    // The purpose line fills its parent's rect before and after the panel is widened to 1200.
    EXPECT_EQ(purpose->geometry(), purpose->parentWidget()->rect());
    panel->view()->resize(1200, 697);
    EXPECT_EQ(purpose->geometry(), purpose->parentWidget()->rect());
    EXPECT_GT(purpose->width(), 1000 - 1);
    panel->view()->resize(1000, 697);

    // Finishing with no item left means everything was removed.
    run->finish();
    EXPECT_EQ(shown.state(), State::Finished);
    EXPECT_EQ(stateLine(), SelectedFilesLocalizable::dialogTitleAfterCompleteRemove());
    EXPECT_EQ(shown.underTitleLabel()->objectName(), "uaid:RemoveDialogSuccessfullyFinishedLabel");
    EXPECT_EQ(firstTitle(), SelectedFilesLocalizable::closeAfterCompleteRemove());
    EXPECT_FALSE(shown.resultStatus()->isHidden());
    EXPECT_EQ(shown.resultStatus()->text().toStdString(),
              SelectedFilesLocalizable::cleaningResultTextForBytes(panel->removerDisplayInfo()->getTotalRemovedSize()));
    EXPECT_FALSE(shown.showSuccessfulRemoveState()->isHidden());
    // The check box draws its box before its text, and the box shows the state.
    {
        auto* box = shown.showSuccessfulRemoveState();
        const int side = CustomCheckboxInSelectedFiles::kBoxSide;
        auto boxPixels = [&] {
            box->setTitle(SelectedFilesLocalizable::showSuccessfulRemoveStateCheckboxTitle());
            box->resize(320, 20);
            // Grabs the box's square at the left edge, centred in the 20 px height: a side of 14
            // gives a band starting at y = (20 - 14) / 2 = 3.
            return box->grab(QRect(0, (20 - side) / 2, side, side)).toImage();
        };
        box->setChecked(false);
        const QImage unticked = boxPixels();
        box->setChecked(true);
        const QImage ticked = boxPixels();
        // Any pixel with non-zero alpha in the unticked square shows that the empty box is drawn.
        bool drawn = false;
        for (int x = 0; x < unticked.width() && !drawn; ++x)
            for (int y = 0; y < unticked.height() && !drawn; ++y) drawn = unticked.pixelColor(x, y).alpha() > 0;
        EXPECT_TRUE(drawn) << "an empty box is drawn";
        EXPECT_NE(unticked, ticked) << "ticking changes the box";
        EXPECT_GE(box->intrinsicContentSize().width(), side + CustomCheckboxInSelectedFiles::kBoxGap);
    }
    // The preferences restart hook ran once, when the run finished.
    EXPECT_EQ(preferenceRestarts, 1);
    EXPECT_EQ(presenter.closes, 0);  // the success window is on
}

TEST_F(SelectedFilesVCTest, FailedItemsAreListedWithTheirErrorsAndRetryTakesWhatIsLeft) {
    auto& shown = openForAlpha();
    auto run = pressRemove();
    ASSERT_TRUE(run);
    // Item 0 is left unremoved, so the run ends with errors.
    run->finish({run->items()[0]});
    EXPECT_EQ(shown.state(), State::FinishedWithErrors);
    EXPECT_EQ(stateLine(), SelectedFilesLocalizable::dialogTitleAfterPartialRemoveWithErrors());
    EXPECT_EQ(firstTitle(), SelectedFilesLocalizable::retryAfterPartialRemove());
    EXPECT_EQ(shown.secondButton()->title(), SelectedFilesLocalizable::closeAfterPartialRemove());
    EXPECT_EQ(outlineGroups().front(), SelectedFilesLocalizable::notRemovedItems());
    // Return is Retry's key here; it does not close.
    returnKey();
    EXPECT_EQ(presenter.closes, 0);
    const QImage errors = grab("ReviewPanelFinishedWithErrors.png");
    EXPECT_EQ(errors.size() / errors.devicePixelRatio(), QSize(1000, 697));

    auto retry = pressRemove();
    ASSERT_TRUE(retry);
    // The retry takes only the one item the first try left.
    EXPECT_EQ(retry->items().size(), 1u);
    retry->finish();
    EXPECT_EQ(shown.state(), State::Finished);
    // Return closes only now that everything is removed.
    returnKey();
    EXPECT_EQ(presenter.closes, 1);
}

// A browser's protected settings that still name a removed extension: the
// results say so once, and keep the panel open even without the success window.
TEST_F(SelectedFilesVCTest, TheResultsTellOnceThatABrowsersProtectedSettingsKeepAnExtension) {
    UserDefaultsSettings::GetInstance().setShowSuccessfulRemoveWindow(false);
    auto& shown = openForAlpha();
    auto run = pressRemove();
    ASSERT_TRUE(run);
    const std::string note = SelectedFilesLocalizable::browserSettingsKeepRemovedExtension();
    // The note is posted twice during the run, but the results carry it once.
    for (int i = 0; i < 2; ++i) postBrowserSettingsKeepRemovedExtensionNotification();
    run->finish({run->items()[0]});
    ASSERT_EQ(shown.state(), State::FinishedWithErrors);
    EXPECT_FALSE(shown.resultStatus()->isHidden());
    const std::string text = shown.resultStatus()->text().toStdString();
    EXPECT_NE(text.find(note), std::string::npos) << text;
    EXPECT_EQ(text.find(note), text.rfind(note)) << "once";

    auto retry = pressRemove();
    ASSERT_TRUE(retry);
    // A note posted during the retry is not shown in its results; with the success window off, the
    // finished panel asks the presenter to close.
    postBrowserSettingsKeepRemovedExtensionNotification();
    retry->finish();
    EXPECT_EQ(shown.state(), State::Finished);
    EXPECT_EQ(shown.resultStatus()->text().toStdString().find(note), std::string::npos) << "not again after a retry";
    EXPECT_EQ(presenter.closes, 1) << "without a new note the setting closes the panel";
    // Restored here, though TearDown also resets the settings.
    UserDefaultsSettings::GetInstance().setShowSuccessfulRemoveWindow(true);
}

// A change of the running try waits for a list another process holds (a run
// stopped with Ctrl-Z), or a move waits for another run's copy of the same
// item: the result line names that process and the list or the item, says
// when the wait gave up, and gives way to the results at the end.
TEST_F(SelectedFilesVCTest, WhileATryWaitsForAnotherProcessTheResultLineNamesIt) {
    auto& shown = openForAlpha();
    auto run = pressRemove();
    ASSERT_TRUE(run);
    // A list file and a cache folder under the test home, one for each case.
    const std::string list = root.home() + "/Library/Preferences/com.apple.dock.plist";
    const std::string item = root.home() + "/Library/Caches/net.alphaware.Alpha";
    root.write(list, "<plist><dict/></plist>");
    root.write(item + "/cache.db");
    using Holding = platform::FileChangeLockWait::Holding;
    struct Case {
        const char* what;
        std::string path;
        Holding holding;
    };
    // One case holds the list's lock, the other the move's claim on the item's folder.
    const Case cases[] = {{"a list", list, Holding::List}, {"another run's move", item, Holding::Move}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A stopped process holding the lock on the path; it lasts for this case only.
        StoppedLockHolder holder(root.phys(c.path));
        ASSERT_TRUE(holder.holds());
        // The wait is bounded to 200 ms, so the change gives up quickly instead of waiting on the
        // stopped holder.
        platform::FileChangeLock::setWaitBoundForTesting(std::chrono::milliseconds(200));
        // The attempt runs on another thread and is joined before the panel is checked.
        std::thread change([&] {
            if (c.holding == Holding::List) {
                // The list case only tries to take the lock and is expected to give up.
                EXPECT_FALSE(platform::FileChangeLock::lock(c.path).ok());
                return;
            }
            // The move's wait for the claim, on a descriptor of the held file.
            const int fd = ::open(root.phys(c.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            // The waiter counts time only while the holder is stopped, and the holder here stays
            // stopped, so the bound runs out.
            platform::FileChangeLock::Waiter wait(Holding::Move, c.path,
                                                  platform::FileChangeLock::Waiter::Counting::WhileHolderStopped);
            EXPECT_FALSE(wait.lockExclusive(fd).ok());
            ::close(fd);
        });
        change.join();
        // The bound is cleared and queued main-queue work is run, so the result line takes the
        // report of the wait that gave up.
        platform::FileChangeLock::setWaitBoundForTesting(std::nullopt);
        platform::drainMainQueue();
        EXPECT_FALSE(shown.resultStatus()->isHidden());
        const std::string said = shown.resultStatus()->text().toStdString();
        // The line names the holder by its process id, e.g. "(pid 4321)".
        EXPECT_NE(said.find("(pid " + std::to_string(holder.pid()) + ")"), std::string::npos) << said;
        auto held = platform::FileChangeLock::holderOfFile(c.path);
        ASSERT_TRUE(held);
        // The whole line is the localized sentence for the case, built from the holder's
        // description and the path.
        EXPECT_EQ(said, c.holding == Holding::List
                            ? SelectedFilesLocalizable::listWaitGaveUpOnHolderOfList(held->describe(), c.path)
                            : SelectedFilesLocalizable::moveWaitGaveUpOnStoppedHolder(held->describe(), c.path));
    }

    // Once the run finishes, the line shows the cleaned size instead.
    run->finish();
    EXPECT_EQ(shown.resultStatus()->text().toStdString(),
              SelectedFilesLocalizable::cleaningResultTextForBytes(panel->removerDisplayInfo()->getTotalRemovedSize()));
}

TEST_F(SelectedFilesVCTest, EscapeStopsARunWithoutAskingAndASecondEscapeCloses) {
    auto& shown = openForAlpha();
    auto run = pressRemove();
    // Escape during a run stops it at once, with no sheet and no close.
    escape();
    EXPECT_TRUE(run->stopped);
    EXPECT_TRUE(sheets->shown.empty());
    EXPECT_EQ(presenter.closes, 0);
    // The look changes when the stopped run ends.
    EXPECT_EQ(shown.state(), State::Removing);
    const auto items = run->items();
    // The stopped run reports item 0 as gone and then completes; only then does the panel show
    // Stopped.
    run->report({items[0]});
    run->completion();
    EXPECT_EQ(shown.state(), State::Stopped);
    EXPECT_EQ(stateLine(), SelectedFilesLocalizable::dialogTitleAfterPartialRemoveStopped());
    EXPECT_EQ(firstTitle(), SelectedFilesLocalizable::removeAfterPartialRemove());
    // From Stopped, Escape closes the panel.
    escape();
    EXPECT_EQ(presenter.closes, 1);
}

TEST_F(SelectedFilesVCTest, ReturnAndEscapeTypedOnTheMainWindowFollowThePanelsState) {
    TestClock clock;
    SelectedFilesVC* shown = openInMainWindow(clock);
    ASSERT_NE(shown, nullptr);
    // Start: Return removes.
    type(Qt::Key_Return);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(shown->state(), State::Removing);
    // Removing: Escape stops without asking; the look follows the run's end.
    type(Qt::Key_Escape);
    EXPECT_TRUE(runs[0]->stopped);
    EXPECT_TRUE(sheets->shown.empty());
    runs[0]->report({runs[0]->items()[0]});
    runs[0]->completion();
    ASSERT_EQ(shown->state(), State::Stopped);
    // Stopped: Return starts a new try of what is left.
    type(Qt::Key_Return);
    ASSERT_EQ(runs.size(), 2u);
    runs[1]->finish({runs[1]->items()[0]});
    ASSERT_EQ(shown->state(), State::FinishedWithErrors);
    // Finished with errors: Return retries.
    type(Qt::Key_Return);
    ASSERT_EQ(runs.size(), 3u);
    runs[2]->finish();
    ASSERT_EQ(shown->state(), State::Finished);
    // Finished, everything removed: Return closes.
    type(Qt::Key_Return);
    // The close slides the panel out, so the clock runs past the slide before the main window is
    // checked.
    clock.advance(SelectedFilesVCPresenterFromApp::kSlideDuration + 0.01);
    EXPECT_FALSE(mainWindowShowsPanel());
    // Return in Finished closes without starting another run.
    EXPECT_EQ(runs.size(), 3u);
}

// Escape typed while the first file of Alpha's run is on its way: the
// results list that file as removed and Alpha's other files as not removed,
// each by its own row, not Alpha whole among the files not removed.
TEST_F(SelectedFilesVCTest, AfterEscapeTheResultsListWhatWentAsRemovedAndWhatStaysAsNotRemoved) {
    TestClock clock;
    SelectedFilesVC* shown = openInMainWindow(clock);
    ASSERT_NE(shown, nullptr);
    type(Qt::Key_Return);
    ASSERT_EQ(runs.size(), 1u);
    auto run = runs[0];
    const auto items = run->items();
    ASSERT_GE(items.size(), 2u);
    type(Qt::Key_Escape);
    ASSERT_TRUE(run->stopped);
    // The file under way when the stop came went; nothing after it started.
    run->report({items[0]});
    run->completion();
    ASSERT_EQ(shown->state(), State::Stopped);

    // This run's items are application dependencies, and their names are what the rows show.
    auto nameOf = [](const std::shared_ptr<UnifiedRemoveItem>& item) {
        return std::dynamic_pointer_cast<AppDependencyItem>(item)->getName();
    };
    const auto groups = outlineRowsByGroup(*shown);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].first, SelectedFilesLocalizable::notRemovedItems());
    EXPECT_EQ(groups[1].first, SelectedFilesLocalizable::removedItems());
    EXPECT_EQ(groups[1].second, std::vector<std::string>{nameOf(items[0])});
    const auto& notRemoved = groups[0].second;
    // Every item after the first appears exactly once among the rows not removed.
    for (size_t i = 1; i < items.size(); ++i)
        EXPECT_EQ(std::count(notRemoved.begin(), notRemoved.end(), nameOf(items[i])), 1) << nameOf(items[i]);
    EXPECT_EQ(std::count(notRemoved.begin(), notRemoved.end(), nameOf(items[0])), 0);
    // No row stands for Alpha whole.
    auto* outline = shown->displayController();
    // Only top-level rows are checked for a row standing for Alpha with its items.
    for (int i = 0; i < outline->rowCount(); ++i)
        if (const auto* row = outline->rowData(outline->index(i, 0)))
            EXPECT_FALSE(row->isAppWithItems && row->displayName == alpha->displayName()) << i;
}

TEST_F(SelectedFilesVCTest, EscapeTypedOnTheMainWindowClosesThePanelOnceNothingRuns) {
    TestClock clock;
    // Both ways a run can end, each in a fresh panel opened in the same main window.
    for (const State end : {State::Stopped, State::Finished}) {
        SCOPED_TRACE(end == State::Stopped ? "stopped" : "finished");
        SelectedFilesVC* shown = openInMainWindow(clock);
        ASSERT_NE(shown, nullptr);
        type(Qt::Key_Return);
        auto run = runs.back();
        if (end == State::Stopped) {
            type(Qt::Key_Escape);
            run->report({run->items()[0]});
            run->completion();
        } else {
            run->finish();
        }
        ASSERT_EQ(shown->state(), end);
        ASSERT_TRUE(mainWindowShowsPanel());
        // Escape with nothing running closes, and the clock runs past the slide out.
        type(Qt::Key_Escape);
        clock.advance(SelectedFilesVCPresenterFromApp::kSlideDuration + 0.01);
        EXPECT_FALSE(mainWindowShowsPanel());
    }
}

TEST_F(SelectedFilesVCTest, TheActiveMainWindowMayGoWhileThePanelShows) {
    TestClock clock;
    ASSERT_NE(openInMainWindow(clock), nullptr);
    // A key the panel does not take reaches the window's widgets.
    type(Qt::Key_Space);
    // Destroying the main window while its panel shows leaves the drop coordinator with as many
    // enables as disables.
    mainWindow.reset();
    EXPECT_EQ(drops->enables, drops->disables);
}

// The panel and its clip view fill the window from the toolbar down at
// every size: whether the window is resized after the slide or during it,
// Cancel and Remove end inside the window, and every point of the main
// window's bottom bar is covered, by the panel once it is in place, before
// that by the clip view, which keeps presses from the bar and the window.
TEST_F(SelectedFilesVCTest, ThePanelFollowsTheWindowsSizeAndCoversTheBottomBar) {
    TestClock clock;
    constexpr double kSlide = SelectedFilesVCPresenterFromApp::kSlideDuration;
    const QSize kLarge(1400, 880), kMedium(1200, 800);
    const QSize kSmallest(0, 0);  // the window's least size
    struct Case {
        const char* what;
        QSize opened, resized;
        double resizedAfter;  // seconds into the slide
    };
    // Each case opens the window at one size and resizes it once, either after the slide or
    // halfway through it.
    const Case cases[] = {
        {"shrunk once shown", kLarge, kSmallest, kSlide + 0.01},
        {"grown once shown", kSmallest, kMedium, kSlide + 0.01},
        {"shrunk while sliding in", kLarge, kSmallest, kSlide / 2},
        {"grown while sliding in", kSmallest, kMedium, kSlide / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mainWindow.reset();
        platform::drainMainQueue();
        mainWindow = std::make_unique<ReviewMainWindow>();
        QWidget* window = mainWindow->window();
        // An empty size stands for the window's minimum size.
        auto sized = [&](QSize size) { return size.isEmpty() ? window->minimumSize() : size; };
        window->resize(sized(c.opened));
        QApplication::processEvents();
        ASSERT_EQ(window->size(), sized(c.opened));
        tickWholly(alpha);
        SelectedFilesVC* shown = mainWindow->open(TrashManager::sharedInstance().buildCurrentSelectionSpecificRemoveInfo());
        ASSERT_NE(shown, nullptr);
        auto* clip = window->findChild<QWidget*>(QStringLiteral("m_clipView"));
        auto* bottomBar = window->findChild<QWidget*>(QStringLiteral("BottomBarView"));
        auto* toolBar = window->findChild<QWidget*>(QStringLiteral("ToolBarView"));
        ASSERT_TRUE(clip && bottomBar && toolBar);
        // A widget's rect in the window's coordinates.
        auto inWindow = [&](const QWidget* w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); };
        // Points all over the bottom bar (off the strips along the window's
        // edges that resize it): the widgets a press there reaches.
        auto hitsOverBottomBar = [&] {
            std::vector<QWidget*> hits;
            // The bar's rect is inset 8 px at the left, right and bottom and 1 px at the top.
            // Points are taken every 7 px along it, at its top, middle and bottom.
            const QRect bar = inWindow(bottomBar).adjusted(8, 1, -8, -8);
            for (int x = bar.left(); x <= bar.right(); x += 7)
                for (int y : {bar.top(), bar.center().y(), bar.bottom()}) hits.push_back(window->childAt(x, y));
            return hits;
        };

        clock.advance(c.resizedAfter);
        window->resize(sized(c.resized));
        QApplication::processEvents();
        ASSERT_EQ(window->size(), sized(c.resized));
        // The area from just under the toolbar to the window's bottom: a toolbar ending at y 51 in
        // a 1200x800 window gives (0, 52, 1200, 748).
        const QRect below(0, inWindow(toolBar).bottom() + 1, window->width(),
                          window->height() - inWindow(toolBar).bottom() - 1);
        EXPECT_EQ(inWindow(clip), below);
        EXPECT_EQ(shown->view()->size(), clip->size());
        if (c.resizedAfter < kSlide) {
            // Still sliding: the panel is on its way, the bar beneath it
            // covered by the clip view alone, which takes its presses.
            EXPECT_LT(shown->view()->y(), 0);
            int pressesOnTheWindow = 0;
            // Counts the presses delivered to the window widget itself for the rest of this block.
            EventCounter windowPresses(window, QEvent::MouseButtonPress, &pressesOnTheWindow);
            for (QWidget* hit : hitsOverBottomBar()) {
                ASSERT_TRUE(hit == clip || clip->isAncestorOf(hit));
                EXPECT_FALSE(bottomBar->isAncestorOf(hit));
            }
            const QPoint barMiddle = inWindow(bottomBar).center();
            ASSERT_EQ(window->childAt(barMiddle), clip);
            // Through the window system, so the press finds its widget as the user's does.
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, barMiddle);
            EXPECT_EQ(pressesOnTheWindow, 0) << "a press under the sliding panel reached the window";
            // The clock finishes the slide, so the panel is in place for the checks below.
            clock.advance(kSlide);
        }
        EXPECT_EQ(shown->view()->pos(), QPoint(0, 0));
        EXPECT_EQ(inWindow(shown->view()), below);
        // Both buttons are visible and lie wholly inside the window at its new size.
        for (CustomButton* button : {shown->firstButton(), shown->secondButton()}) {
            ASSERT_TRUE(button->isVisibleTo(window));
            EXPECT_TRUE(window->rect().contains(inWindow(button))) << button->title() << " outside the window";
        }
        // Once the panel is in place, every point over the bottom bar hits the panel or one of its
        // widgets.
        for (QWidget* hit : hitsOverBottomBar()) {
            ASSERT_NE(hit, nullptr);
            EXPECT_TRUE(shown->view()->isAncestorOf(hit) || hit == shown->view()) << hit->objectName().toStdString();
        }
    }
}

TEST_F(SelectedFilesVCTest, ClosingDuringARunStopsItFirstThenNoRetriesAndYesCloses) {
    openForAlpha();
    auto run = pressRemove();
    std::vector<bool> answers;
    // Closing during a run stops it and opens the close sheet on the panel's window; nothing is
    // answered yet.
    panel->hideAnimationWithCompletion([&](bool closed) { answers.push_back(closed); });
    EXPECT_TRUE(run->stopped);
    ASSERT_EQ(sheets->shown.size(), 1u);
    EXPECT_EQ(sheets->shown[0]->messageText, SelectedFilesLocalizable::closeAlertMessageText());
    EXPECT_EQ(sheets->windows[0], panel->view()->window());
    // The stopped run ends under the open sheet.
    run->report({run->items()[0]});
    run->completion();
    EXPECT_EQ(panel->state(), State::Stopped);
    // No gives the completion false and starts a new try with what is left, one item fewer than
    // before.
    sheets->answer(kAlertAlternateReturn);
    EXPECT_EQ(answers, std::vector<bool>{false});
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(panel->state(), State::Removing);
    EXPECT_EQ(runs[1]->items().size(), run->items().size() - 1);

    panel->hideAnimationWithCompletion([&](bool closed) { answers.push_back(closed); });
    EXPECT_TRUE(runs[1]->stopped);
    // Yes, after the second run is stopped, closes: the completion gets true and the presenter
    // closes once.
    sheets->answer(kAlertDefaultReturn);
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    EXPECT_EQ(presenter.closes, 1);
}

TEST_F(SelectedFilesVCTest, NoWhileTheStoppedRunStillEndsStartsTheNewTryOnceItHasEnded) {
    openForAlpha();
    auto run = pressRemove();
    panel->hideAnimationWithCompletion(nullptr);
    // No is answered while the stopped run still goes, so no new try starts yet.
    sheets->answer(kAlertAlternateReturn);
    EXPECT_EQ(runs.size(), 1u);
    EXPECT_EQ(panel->state(), State::Removing);
    run->report({run->items()[0]});
    // The new try starts as soon as the stopped run completes.
    run->completion();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(panel->state(), State::Removing);
    runs[1]->finish();
    EXPECT_EQ(panel->state(), State::Finished);
}

TEST_F(SelectedFilesVCTest, AClosingRequestWhileThePresenterSlidesIsRefused) {
    openForAlpha();
    presenter.ready = false;
    std::vector<bool> answers;
    // A presenter not ready to work makes the close fail at once: the completion gets false and
    // nothing closes.
    panel->hideAnimationWithCompletion([&](bool closed) { answers.push_back(closed); });
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(presenter.closes, 0);
}

TEST_F(SelectedFilesVCTest, WhileTheScreensPresenterSlidesThePanelInItStays) {
    TestClock clock;
    // The sliding presenter used by the applications screen, driven by the test clock.
    SelectedFilesVCPresenterFromApp slider;
    tickWholly(alpha);
    panel = std::make_unique<SelectedFilesVC>();
    panel->setSpecificRemoveInfo(TrashManager::sharedInstance().buildCurrentSelectionSpecificRemoveInfo());
    panel->setPresenterController(&slider);
    slider.setSelectedFilesVC(panel.get());
    QWidget holder;
    holder.resize(1000, 657);
    panel->view()->setParent(&holder);
    // Starts above the holder by its own height; after the slide it sits at (0, 0).
    panel->view()->setGeometry(0, -657, 1000, 657);
    std::vector<bool> shown, closed;
    slider.showAnimatedWithCompletion(true, [&](bool ok) { shown.push_back(ok); });
    // A close asked for while the panel slides in is refused with false.
    panel->hideAnimationWithCompletion([&](bool ok) { closed.push_back(ok); });
    EXPECT_EQ(closed, std::vector<bool>{false});
    clock.advance(SelectedFilesVCPresenterFromApp::kSlideDuration + 0.01);
    EXPECT_EQ(shown, std::vector<bool>{true});
    EXPECT_EQ(panel->view()->pos(), QPoint(0, 0));
    // Once in place it slides out on request.
    panel->hideAnimationWithCompletion([&](bool ok) { closed.push_back(ok); });
    clock.advance(SelectedFilesVCPresenterFromApp::kSlideDuration + 0.01);
    EXPECT_EQ(closed, (std::vector<bool>{false, true}));
    EXPECT_TRUE(panel->view()->isHidden());
    // Taken out of the stack-held holder, so the holder's destruction does not delete the view the
    // panel still uses.
    panel->view()->setParent(nullptr);
}

TEST_F(SelectedFilesVCTest, WithoutTheSuccessWindowOnlyTheApplicationModeClosesByItself) {
    UserDefaultsSettings::GetInstance().setShowSuccessfulRemoveWindow(false);
    openForAlpha();
    // With the success window off, a finished run in the application mode asks the presenter to
    // close.
    pressRemove()->finish();
    EXPECT_EQ(presenter.closes, 1);

    presenter.closes = 0;
    // The notification mode stays open at Finished but tells its data that the removal succeeded.
    openFromNotification({appItem(remains, {remainsOwn})});
    pressRemove()->finish();
    EXPECT_EQ(panel->state(), State::Finished);
    EXPECT_TRUE(notification->successfullyRemoved);
    EXPECT_EQ(presenter.closes, 0);
}

TEST_F(SelectedFilesVCTest, ANotificationWhoseFilesAreAllGoneOffersScan) {
    auto delegate = std::make_shared<FakeFileDelegate>(std::string(kCaches) + "com.example.gone", 4096);
    // A file already gone leaves the notification fully removed, so the panel opens in AllRemoved
    // and offers Scan.
    delegate->gone = true;
    auto& shown = openFromNotification({RemoveDisplayFileItem::initWithDelegate(delegate)});
    EXPECT_EQ(shown.state(), State::AllRemoved);
    EXPECT_EQ(stateLine(), SelectedFilesLocalizable::dialogTitleAtStartForRemoveFromNotificationWhenAllFilesRemoved());
    EXPECT_EQ(firstTitle(), SelectedFilesLocalizable::scan());
    EXPECT_TRUE(shown.firstButton()->isEnabled());
    // Scan closes the panel through the presenter.
    shown.firstButton()->click();
    EXPECT_EQ(presenter.closes, 1);
}

TEST_F(SelectedFilesVCTest, RetriesDisableDropsOnceAndClosingEnablesThemOnceInBothModes) {
    openForAlpha();
    auto run = pressRemove();
    run->finish({run->items()[0]});
    // Two tries in a row disable drops only once.
    pressRemove()->finish({runs.back()->items()[0]});
    EXPECT_EQ(drops->disables, 1);
    EXPECT_EQ(drops->enables, 0);
    // Close in the application mode runs the completion, which enables drops and reports the
    // dialog closed; destroying the panel after that enables nothing more.
    panel->secondButton()->click();
    EXPECT_EQ(drops->enables, 1);
    EXPECT_EQ(drops->closedDialogs, 1);
    panel.reset();
    EXPECT_EQ(drops->enables, 1);

    // The notification's window closes without the completion: drops come
    // back when the panel goes.
    openFromNotification({appItem(remains, {remainsOwn})});
    auto notified = pressRemove();
    notified->finish({notified->items()[0]});
    panel->secondButton()->click();
    EXPECT_EQ(drops->disables, 2);
    EXPECT_EQ(drops->enables, 1);
    panel.reset();
    EXPECT_EQ(drops->enables, 2);
}

TEST_F(SelectedFilesVCTest, FilesRemovedByOtherMeansAreTakenWhenTheProgramBecomesActive) {
    auto& shown = openForAlpha();
    const std::string path = std::string(kCaches) + "com.example.alpha";
    auto run = pressRemove();
    // Alpha's cache fails, then goes by other means.
    std::shared_ptr<UnifiedRemoveItem> cache;
    // Finds the run's item for Alpha's cache path.
    for (const auto& item : run->items())
        if (pathOf(item) == path) cache = item;
    ASSERT_TRUE(cache);
    run->finish({cache});
    ASSERT_EQ(shown.state(), State::FinishedWithErrors);
    std::filesystem::remove(root.phys(path));
    // Becoming active checks the items again; with the failed cache gone, the panel moves to
    // Finished.
    shown.applicationWillBecomeActive();
    platform::drainMainQueue();
    EXPECT_EQ(shown.state(), State::Finished);
}

TEST_F(SelectedFilesVCTest, TwoTriesAndALaterCheckCreditEachByteOnce) {
    auto& settings = UserDefaultsSettings::GetInstance();
    // The total starts at 1000 bytes, so each credit shows as a difference from it.
    settings.setCleanedFileSize(1000);
    // A check before any try credits nothing.
    auto& shown = openForAlpha();
    // A file removed before any try changes neither the state nor the total.
    std::filesystem::remove(root.phys(std::string(kCaches) + "com.example.common"));
    shown.applicationWillBecomeActive();
    platform::drainMainQueue();
    EXPECT_EQ(shown.state(), State::Start);
    EXPECT_EQ(settings.cleanedFileSize(), 1000u);

    auto run = pressRemove();
    run->finish({run->items()[0]});
    const uint64_t first = panel->removerDisplayInfo()->getRemovedSizeLastTry();
    EXPECT_GT(first, 0u);
    // The first try, which left one item, adds its removed size to the total; removing 4096 bytes
    // would give 5096.
    EXPECT_EQ(settings.cleanedFileSize(), 1000u + first);
    auto retry = pressRemove();
    // The retry leaves its first item unremoved; that path is then removed by other means.
    const std::string lastPath = pathOf(retry->items()[0]);
    retry->finish({retry->items()[0]});
    const uint64_t second = panel->removerDisplayInfo()->getRemovedSizeLastTry();
    EXPECT_EQ(settings.cleanedFileSize(), 1000u + first + second);
    // The last file goes by other means: the check credits nothing more.
    std::filesystem::remove_all(root.phys(lastPath));
    shown.applicationWillBecomeActive();
    platform::drainMainQueue();
    EXPECT_EQ(settings.cleanedFileSize(), 1000u + first + second);
}

// Deleting permanently cannot be undone: the panel says so beside the button
// that starts it, and only then.
TEST_F(SelectedFilesVCTest, PermanentRemovalSaysItCannotBeUndone) {
    auto& toTrash = openForAlpha();
    EXPECT_TRUE(toTrash.permanentRemoveWarning()->isHidden());
    EXPECT_TRUE(toTrash.firstButton()->toolTip().isEmpty());

    UserDefaultsSettings::GetInstance().setRemoveFilesPermanently(true);
    // A new panel opened after the setting changes shows the warning and puts it in the first
    // button's tooltip.
    auto& shown = openForAlpha();
    EXPECT_FALSE(shown.permanentRemoveWarning()->isHidden());
    EXPECT_EQ(shown.permanentRemoveWarning()->text().toStdString(), SelectedFilesLocalizable::permanentRemoveWarning());
    EXPECT_EQ(shown.firstButton()->toolTip().toStdString(), SelectedFilesLocalizable::permanentRemoveWarning());
    // The prescribed texts stay as they are.
    EXPECT_EQ(stateLine(), SelectedFilesLocalizable::dialogTitleAtStart());
    EXPECT_EQ(firstTitle(), SelectedFilesLocalizable::removeAtStart());
    const QImage start = grab("ReviewPanelPermanentStart.png");
    // The bar's child geometries are shifted down 697 - 60 px to the bar's place in the panel
    // picture, and the warning must not overlap the first button.
    const QRect warning = shown.permanentRemoveWarning()->geometry().translated(0, 697 - 60);
    EXPECT_FALSE(warning.intersects(shown.firstButton()->geometry().translated(0, 697 - 60)));
    // A strongly red pixel (red over 150, green under 100) inside the warning's place shows the
    // warning is drawn.
    bool red = false;
    for (int x = warning.left(); x < warning.right() && !red; ++x)
        for (int y = warning.top(); y < warning.bottom() && !red; ++y) {
            const QColor c = start.pixelColor(QPoint(x, y) * start.devicePixelRatio());
            red = c.red() > 150 && c.green() < 100;
        }
    EXPECT_TRUE(red) << "the warning is drawn";

    // The warning hides once a run starts and stays hidden in the results.
    auto run = pressRemove();
    ASSERT_TRUE(run);
    EXPECT_TRUE(shown.permanentRemoveWarning()->isHidden());
    run->finish();
    EXPECT_EQ(shown.state(), State::Finished);
    EXPECT_TRUE(shown.permanentRemoveWarning()->isHidden());
}

// Every text of the bottom bar can be read at the panel's usual size: each is
// tall and wide enough for all its lines, lies inside the bar, and is clear
// of the other texts, the check box and the buttons; the picture shows its
// ink inside its own place. Checked with the permanent-removal warning beside
// "Cleaned: ..." after a try with errors, and with a browser's note under
// "Cleaned ..." in the results.
TEST_F(SelectedFilesVCTest, EveryTextOfTheBottomBarIsReadable) {
    // Checks each shown, non-empty text of the bottom bar in a fresh picture of `shown`, and that
    // exactly `textsExpected` texts were checked.
    const auto expectReadable = [&](SelectedFilesVC& shown, const char* picture, size_t textsExpected) {
        const QImage image = grab(picture);
        ASSERT_EQ(image.size() / image.devicePixelRatio(), QSize(1000, 697));
        QWidget* view = shown.view();
        const auto inView = [view](const QWidget* widget) { return QRect(widget->mapTo(view, QPoint(0, 0)), widget->size()); };
        // The bar is the cleaned-size label's parent, and it must reach the view's bottom edge.
        const QRect bar = inView(shown.labelCleanedSize()->parentWidget());
        EXPECT_EQ(bar.bottom(), view->height() - 1);
        std::vector<QRect> taken;
        // Visible buttons and the check box are places the texts must stay clear of; each checked
        // text is added in turn, so texts also stay clear of each other.
        for (const QWidget* other : {static_cast<const QWidget*>(shown.firstButton()),
                                     static_cast<const QWidget*>(shown.secondButton()),
                                     static_cast<const QWidget*>(shown.showSuccessfulRemoveState())})
            if (!other->isHidden()) taken.push_back(inView(other));
        size_t texts = 0;
        for (const QLabel* label : {shown.labelCleanedSize(), shown.resultStatus(), shown.permanentRemoveWarning()}) {
            if (label->isHidden() || label->text().isEmpty()) continue;
            ++texts;
            SCOPED_TRACE(label->text().toStdString());
            const QRect place = inView(label);
            EXPECT_TRUE(bar.contains(place)) << place.y() << "+" << place.height() << " in " << bar.y() << "+" << bar.height();
            // All its lines at its width: a wrapping text as tall as they need,
            // every line of the others as wide as it is.
            if (label->wordWrap()) EXPECT_GE(place.height(), label->heightForWidth(place.width()));
            else EXPECT_GE(place.height(), label->sizeHint().height());
            for (const QString& line : label->text().split(QLatin1Char('\n')))
                if (!label->wordWrap()) EXPECT_LE(label->fontMetrics().horizontalAdvance(line), place.width()) << line.toStdString();
            for (const QRect& other : taken) EXPECT_FALSE(place.intersects(other)) << other.x() << "," << other.y();
            taken.push_back(place);
            // The text's ink: inside its place, and at its first and last lines.
            const QColor ink = label->palette().color(QPalette::WindowText);
            // True if some pixel in rows [top, bottom), within the label's width, is close to the
            // text colour: the summed channel differences under 90. Ink (0, 0, 0) matches (30, 30,
            // 20).
            const auto inked = [&](int top, int bottom) {
                for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y)
                    for (int x = place.left(); x <= place.right(); ++x) {
                        const QColor c = image.pixelColor(QPoint(x, y) * image.devicePixelRatio());
                        if (std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) + std::abs(c.blue() - ink.blue()) < 90)
                            return true;
                    }
                return false;
            };
            // One font line from the top and one up to the bottom must both hold ink, so neither
            // the first nor the last line is cut off.
            const int line = label->fontMetrics().height();
            EXPECT_TRUE(inked(place.top(), place.top() + line)) << "first line";
            EXPECT_TRUE(inked(place.bottom() - line, place.bottom() + 1)) << "last line";
        }
        EXPECT_EQ(texts, textsExpected);
    };

    // Removing permanently, a try leaves one item: "Cleaned: ..." and the warning.
    UserDefaultsSettings::GetInstance().setRemoveFilesPermanently(true);
    {
        auto& shown = openForAlpha();
        auto run = pressRemove();
        ASSERT_TRUE(run);
        run->finish({run->items()[0]});
        ASSERT_EQ(shown.state(), State::FinishedWithErrors);
        // The shared hint is closed before the bar is checked.
        UnremovedFileHintWC::sharedController().close();
        EXPECT_TRUE(shown.labelCleanedSize()->text().startsWith(QStringLiteral("Cleaned: ")));
        ASSERT_FALSE(shown.permanentRemoveWarning()->isHidden());
        expectReadable(shown, "ReviewPanelBarPermanentAfterErrors.png", 2);
    }
    UserDefaultsSettings::GetInstance().setRemoveFilesPermanently(false);

    // A browser's note under "Cleaned ..." in the results, the check box beside.
    {
        auto& shown = openForAlpha();
        auto run = pressRemove();
        ASSERT_TRUE(run);
        // A browser note posted during the run goes into the result text with the cleaned size.
        postBrowserSettingsKeepRemovedExtensionNotification();
        run->finish();
        ASSERT_EQ(shown.state(), State::Finished);
        EXPECT_TRUE(shown.resultStatus()->text().startsWith(QStringLiteral("Cleaned ")));
        EXPECT_NE(shown.resultStatus()->text().toStdString().find(SelectedFilesLocalizable::browserSettingsKeepRemovedExtension()),
                  std::string::npos);
        ASSERT_FALSE(shown.showSuccessfulRemoveState()->isHidden());
        expectReadable(shown, "ReviewPanelBarBrowserNote.png", 1);
    }
}

TEST_F(SelectedFilesVCTest, StartLook) {
    openForAlpha();
    // The plain start state's picture, at the panel's usual size.
    const QImage start = grab("ReviewPanelStart.png");
    EXPECT_EQ(start.size() / start.devicePixelRatio(), QSize(1000, 697));
    // The bottom bar is drawn, not left blank.
    const QColor bar = start.pixelColor(QPoint(5, 697 - 5) * start.devicePixelRatio());
    EXPECT_NE(bar, QColor(Qt::white));
}

}  // namespace

TEST_F(SelectedFilesVCTest, ClosingAfterARunLeavesNothingOfItTickedToRideAlongWithTheNext) {
    openForAlpha();
    auto run = pressRemove();
    ASSERT_TRUE(run);
    const auto failed = run->items()[0];
    // Item 0 fails, so it stays selected for a retry while the panel shows.
    run->finish({failed});
    auto file = std::dynamic_pointer_cast<AppDependencyItem>(failed);
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->isSelectedForRemove());  // still on the panel, ready for Retry
    // Closing after the run clears the failed file's selection.
    panel->hideAnimationWithCompletion(nullptr);
    EXPECT_EQ(presenter.closes, 1);
    EXPECT_FALSE(file->isSelectedForRemove());
    // The next review, whatever screen opens it, holds none of Alpha's files.
    auto next = RemoverDisplayInfo::init();
    // A display info built from the current selection gets no items.
    TrashManager::sharedInstance().fillRemoverDisplayInfoForSpecifiRemoveInfo(
        *next, TrashManager::sharedInstance().buildCurrentSelectionSpecificRemoveInfo());
    EXPECT_TRUE(next->items().empty());
}
