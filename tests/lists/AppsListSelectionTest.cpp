#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "ListsTestSupport.h"
#include "foundation/AppNotification.h"
#include "leftovers/DependenciesContainerProtocol.h"
#include "lists/AppsListDataDisplayController.h"
#include "lists/AppsListOutlineView.h"
#include "platform/NotificationCenter.h"
#include "platform/Workspace.h"
#include "review/ConcurrentSelectionAlertManager.h"
#include "review/SpecificRemoveInfo.h"
#include "settings/DiskAccessRestoreManager.h"
#include "support/ScriptedSheetPresenter.h"
#include "ui-kit/QuickLookController.h"

namespace {

using platform::kAlertAlternateReturn;
using platform::kAlertDefaultReturn;
using platform::kAlertOtherReturn;

// The owner with the real shared-files questions, answered by the test.
struct AlertingOwner : FakeListOwner {
    ConcurrentSelectionAlertManager* concurrentSelectionAlertManager() override { return alerts.get(); }
    void showSelectedFilesVCWithSpecificRemoveInfo(const std::shared_ptr<SpecificRemoveInfo>& info) override {
        reviews.push_back(info);
    }
    std::unique_ptr<ConcurrentSelectionAlertManager> alerts;
    std::vector<std::shared_ptr<SpecificRemoveInfo>> reviews;
};

struct RecordingOpener : platform::WorkspaceOpener {
    std::vector<std::string> revealed, info;
    platform::Result<void> openURL(const std::string&) override { return {}; }
    platform::Result<void> openFile(const std::string&) override { return {}; }
    platform::Result<void> revealFile(const std::string& path) override {
        revealed.push_back(path);
        return {};
    }
    platform::Result<void> showInfo(const std::string& path) override {
        info.push_back(path);
        return {};
    }
};

class AppsListSelectionTest : public ListsFixture {
protected:
    void SetUp() override {
        ListsFixture::SetUp();
        presenter = ScriptedSheetPresenter::install();
        owner.alerts = std::make_unique<ConcurrentSelectionAlertManager>(
            [this] { return platform::WindowHandle(window); });
        opener = std::make_shared<RecordingOpener>();
        platform::Workspace::sharedWorkspace().setOpenerForTesting(opener);
    }
    void TearDown() override {
        vc.reset();
        platform::Workspace::sharedWorkspace().setOpenerForTesting(nullptr);
        presenter.reset();
        ListsFixture::TearDown();
    }
    void load() {
        vc = std::make_unique<AppsListVC>();
        vc->setOwner(&owner);
        vc->setDelegate(&owner);
        vc->setScanStarter([] {});
        vc->view()->resize(380, 597);
        vc->view()->show();
        platform::drainMainQueue();
    }
    // The outline with the focus of the active window, as keys need it.
    void focusOutline() {
        vc->view()->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(vc->view()->window()));
        vc->viewWithAppsList()->setFocus();
        ASSERT_TRUE(vc->viewWithAppsList()->hasFocus());
    }
    // Alpha and Beta share a preferences file.
    void addSharing() {
        alpha = add(apps(), "Alpha", 1);
        beta = add(apps(), "Beta", 1);
        shared = item("/Users/tester/Library/Preferences/com.example.shared.plist", APP_DEP_GROUP_PREFERENCES);
        alpha->getDependencies()->addDependencyItem(shared);
        beta->getDependencies()->addDependencyItem(shared);
    }
    static int64_t state(const AppsContainerPtr& entry) { return entry->dependenciesContainer()->getRemoveState(); }
    void press(const AppsContainerPtr& entry, bool byReturn) {
        if (byReturn) {
            vc->dataDisplayController()->selectItem(entry.get());
            focusOutline();
            QTest::keyClick(vc->viewWithAppsList(), Qt::Key_Return);
        } else {
            vc->checkboxPressedForItem(entry);
        }
        platform::drainMainQueue();
    }

    AlertingOwner owner;
    std::unique_ptr<AppsListVC> vc;
    std::shared_ptr<ScriptedSheetPresenter> presenter;
    std::shared_ptr<platform::Window> window = makeTestWindow();
    std::shared_ptr<RecordingOpener> opener;
    AppsContainerPtr alpha, beta;
    std::shared_ptr<AppDependencyItem> shared;
};

// A click on the check box and Return on the row reach the same outcomes.
struct TickRow {
    const char* name;
    bool sharing;
    std::optional<int64_t> answer;  // the answer to the question, when one is asked
    int64_t before;                 // the entry's state before: 0 nothing, -1 partly
    int64_t after;
    bool sharedTicked;
};

TEST_F(AppsListSelectionTest, ClickAndReturnTickThroughTheSharedFilesQuestions) {
    const std::vector<TickRow> rows = {
        {"no shared files ticks", false, std::nullopt, 0, 1, false},
        {"Select All ticks the shared file", true, kAlertOtherReturn, 0, 1, true},
        {"Keep Common keeps it", true, kAlertDefaultReturn, 0, -1, false},
        {"Cancel changes nothing", true, kAlertAlternateReturn, 0, 0, false},
        {"partly ticked with an unticked shared file deselects", true, std::nullopt, -1, 0, false},
    };
    for (bool byReturn : {false, true}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (byReturn ? " (Return)" : " (click)"));
            TearDown();
            SetUp();
            if (row.sharing) {
                addSharing();
            } else {
                alpha = add(apps(), "Alpha", 1);
                add(apps(), "Beta", 1);
            }
            if (row.before == -1) alpha->dependenciesContainer()->selectWithKeepCommonServiceFiles();
            load();
            ASSERT_EQ(state(alpha), row.before);
            const size_t told = owner.selections.size();
            press(alpha, byReturn);
            if (row.answer) {
                ASSERT_EQ(presenter->openAlerts.size(), 1u);
                ASSERT_TRUE(presenter->answer(*row.answer));
            } else {
                EXPECT_TRUE(presenter->openAlerts.empty());
            }
            platform::drainMainQueue();
            EXPECT_EQ(state(alpha), row.after);
            if (shared) EXPECT_EQ(shared->isSelectedForRemove(), row.sharedTicked);
            EXPECT_EQ(vc->getSelectedAppItem(), alpha);
            EXPECT_EQ(vc->dataDisplayController()->appItemAtRowIndex(vc->dataDisplayController()->selectedRowIndex()),
                      alpha);
            if (!byReturn) {
                ASSERT_GT(owner.selections.size(), told);  // the files panel shows the entry
                EXPECT_EQ(owner.selections.back(), alpha);
            }
        }
    }
}

TEST_F(AppsListSelectionTest, OtherKeysAndTheMenuCommandsActOnlyWithTheOutlineFocused) {
    auto app = add(apps(), "Alpha", 1);
    load();
    std::vector<std::string> posted;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(kMakeDependenciesViewActiveNotificationName),
        [&](const platform::Notification& n) { posted.push_back(n.name); });
    focusOutline();
    QTest::keyClick(vc->viewWithAppsList(), Qt::Key_Right);
    EXPECT_TRUE(posted.empty());  // nothing selected

    vc->dataDisplayController()->selectItem(app.get());
    focusOutline();
    QTest::keyClick(vc->viewWithAppsList(), Qt::Key_Right);
    EXPECT_EQ(posted.size(), 1u);

    auto& quickLook = QuickLookController::sharedQuickLookController();
    quickLook.setFileItemsByPaths({});
    AppNotification::CreateKeyPressedNotificationWithCode(kSpaceKeyCode);
    ASSERT_EQ(quickLook.items().size(), 1u);
    QuickLookController::showPreviewPanel();  // closes it again

    AppNotification::CreateRevealInFinderNotification();
    AppNotification::CreateGetInfoNotification();
    EXPECT_EQ(opener->revealed.size(), 1u);
    EXPECT_EQ(opener->info.size(), 1u);

    // With the search field focused the list answers nothing.
    vc->searchTextField->setFocus();
    AppNotification::CreateKeyPressedNotificationWithCode(kRightArrowKeyCode);
    AppNotification::CreateKeyPressedNotificationWithCode(kReturnKeyCode);
    AppNotification::CreateRevealInFinderNotification();
    EXPECT_EQ(posted.size(), 1u);
    EXPECT_EQ(state(app), 0);
    EXPECT_EQ(opener->revealed.size(), 1u);
}

TEST_F(AppsListSelectionTest, SpaceOnARemainsEntryWithoutABundleShowsNothingAndGetInfoTakesItsFirstFile) {
    auto gone = add(remains(), "Gone", 1);
    load();
    bool done = false;
    vc->showScreenState(1, [&](bool finished) { done = finished; });
    clock->advance(platform::Seconds(0.4));
    platform::drainMainQueue();
    ASSERT_TRUE(done);
    vc->dataDisplayController()->selectItem(gone.get());
    focusOutline();
    auto& quickLook = QuickLookController::sharedQuickLookController();
    quickLook.setFileItemsByPaths({});
    QTest::keyClick(vc->viewWithAppsList(), Qt::Key_Space);
    EXPECT_TRUE(quickLook.items().empty());
    AppNotification::CreateGetInfoNotification();
    ASSERT_EQ(opener->info.size(), 1u);
    EXPECT_NE(opener->info[0].find("Caches/com.example."), std::string::npos);
}

TEST_F(AppsListSelectionTest, SelectAllTicksOnlyTheShownEntriesThroughTheGate) {
    addSharing();
    auto other = add(apps(), "Other", 1);
    load();
    QTest::keyClicks(vc->searchTextField, "Alpha");
    vc->selectAllApplications();
    EXPECT_EQ(state(alpha), -1);  // Beta is hidden: the shared file stays unticked
    EXPECT_FALSE(shared->isSelectedForRemove());
    EXPECT_EQ(state(other), 0);

    vc->searchTextField->selectAll();
    QTest::keyClick(vc->searchTextField, Qt::Key_Backspace);
    platform::drainMainQueue();
    vc->selectAllApplications();
    EXPECT_TRUE(shared->isSelectedForRemove());
    EXPECT_EQ(state(alpha), 1);
    EXPECT_EQ(state(beta), 1);
}

TEST_F(AppsListSelectionTest, AMouseClickOnARowsCheckBoxTicksTheEntryAndTheRowShowsIt) {
    auto solo = add(apps(), "Solo", 1);
    add(apps(), "Other", 1);
    load();
    auto* outline = vc->viewWithAppsList();
    auto row = vc->dataDisplayController()->rowOfItem(solo.get());
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, outline->checkboxFrameAtRow(row).center());
    platform::drainMainQueue();
    EXPECT_EQ(state(solo), 1);
    EXPECT_EQ(vc->getSelectedAppItem(), solo);
    advance(2);  // the throttled refresh redraws the row
    row = vc->dataDisplayController()->rowOfItem(solo.get());
    EXPECT_EQ(row.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_FALSE(outline->grab().isNull());
}

TEST_F(AppsListSelectionTest, TheUninstallButtonsEntryAndTheNewestBadge) {
    DiskAccessRestoreManager::GetInstance().updateIsUserFolderAccessibleCachedValue();
    auto solo = add(apps(), "Solo", 1);
    solo->setIsNewest(true);
    auto gone = add(remains(), "Gone", 1);
    load();
    vc->dataDisplayController()->selectItem(solo.get());
    EXPECT_EQ(vc->oneClickUninstallAppItem(), solo);
    EXPECT_FALSE(solo->isNewest());  // selecting the row clears its badge

    manager().setIsScanning(true);
    EXPECT_FALSE(vc->oneClickUninstallAppItem());
    manager().setIsScanning(false);

    // Without shared files the review opens at once, for this entry alone.
    vc->performCleanUpForItem(solo);
    platform::drainMainQueue();
    EXPECT_TRUE(presenter->openAlerts.empty());
    ASSERT_EQ(owner.reviews.size(), 1u);
    EXPECT_TRUE(owner.reviews[0]->ignoringSelection());

    bool done = false;
    vc->showScreenState(1, [&](bool finished) { done = finished; });
    clock->advance(platform::Seconds(0.4));
    platform::drainMainQueue();
    ASSERT_TRUE(done);
    vc->dataDisplayController()->selectItem(gone.get());
    EXPECT_EQ(vc->getSelectedAppItem(), gone);
    EXPECT_FALSE(vc->oneClickUninstallAppItem());  // never on the remains screen
    DiskAccessRestoreManager::resetForTesting();
}

TEST_F(AppsListSelectionTest, UninstallWithSharedFilesAsksFirst) {
    addSharing();
    load();
    vc->performCleanUpForItem(alpha);
    platform::drainMainQueue();
    ASSERT_EQ(presenter->openAlerts.size(), 1u);
    ASSERT_TRUE(presenter->answer(kAlertDefaultReturn));  // keep the common files
    platform::drainMainQueue();
    ASSERT_EQ(owner.reviews.size(), 1u);
    vc->performCleanUpForItem(alpha);
    platform::drainMainQueue();
    ASSERT_TRUE(presenter->answer(kAlertAlternateReturn));  // cancel
    platform::drainMainQueue();
    EXPECT_EQ(owner.reviews.size(), 1u);
}

}  // namespace
