/*
 * Tests how the files panel ticks items for removal and lays out its top bar. Each test uses the
 * fixture's entries (alpha, beta, remains), their files (alphaOwn, shared) and a presenter that
 * records alerts and answers them on demand. A test shows an entry with show(), acts on it through
 * checkbox clicks, panel buttons or posted notifications, and calls settle() so deferred updates
 * finish. It then checks the items' removal flags, the model's check states, the alerts shown and
 * the widgets' state or geometry.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "FilesPanelTestSupport.h"
#include "foundation/AppNotification.h"
#include "promotions/PromoManager.h"
#include "strings/AppDependenciesLocalizable.h"
#include "strings/DialogsLocalizable.h"
#include "ui-kit/ClassicButton.h"
#include "ui-kit/CustomButton.h"
#include "ui-kit/MacGeometry.h"

namespace {

using Part = AppDependenciesCellDelegate::Part;
using platform::kAlertAlternateReturn;
using platform::kAlertDefaultReturn;

// Adds two helpers so selection is driven and read through the outline, as a user would see it.
class FilesPanelSelectionTest : public FilesPanelFixture {
protected:
    // Clicks the row's checkbox part instead of setting the flag directly, so the panel's own
    // click handling runs, including any confirmation alert; settle() lets the queued updates land
    // before the caller asserts.
    void tick(const OutlineItem& item) {
        cells().clickPart(indexOf(item), Part::Checkbox);
        settle();
    }
    // Returns the raw Qt::CheckState value (0 unchecked, 1 partially checked, 2 checked), so it
    // compares directly against the Qt::Unchecked, Qt::PartiallyChecked and Qt::Checked constants.
    int checkState(const OutlineItem& item) { return indexOf(item).data(Qt::CheckStateRole).toInt(); }
};

TEST_F(FilesPanelSelectionTest, AGroupFollowsItsItemsWithoutAReload) {
    auto second = item(std::string(kCaches) + "com.example.alpha.second");
    give(alpha, second);
    show(alpha);
    auto caches = alpha->getDependencies()->getGroupWithType(APP_DEP_GROUP_CACHES);
    // The two spies prove that the header's state comes from dataChanged notifications for
    // existing rows and never from a model reset.
    QSignalSpy resets(&model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model(), &QAbstractItemModel::dataChanged);
    tick(alphaOwn);
    EXPECT_TRUE(alphaOwn->isSelectedForRemove());
    // After alphaOwn is ticked and the added second file is not, the group is mixed, so both the
    // model's role and the header cell's content must report a partial state.
    EXPECT_EQ(checkState(caches), Qt::PartiallyChecked);
    EXPECT_EQ(cells().headerContent(indexOf(caches)).checkState, REMOVE_STATE_PARTLY_SELECTED);
    // The remaining unshared items (withRemains is shared with the remains
    // entry only, which never asks).
    for (int64_t i = 0; i < caches->getCountOfItems(); ++i)
        if (!caches->getItemWithIndex(i)->isSelectedForRemove()) tick(caches->getItemWithIndex(i));
    EXPECT_EQ(checkState(caches), Qt::Checked);
    // No reset and at least one change means the header followed its items in place.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_GT(changes.count(), 0);
    EXPECT_TRUE(presenter->alertsShown.empty());
}

TEST_F(FilesPanelSelectionTest, ASharedFileAsksFirstAndCancelLeavesItUnticked) {
    show(alpha);
    tick(shared);
    ASSERT_EQ(presenter->alertsShown.size(), 1u);
    EXPECT_EQ(presenter->alertsShown[0].informativeText, DialogsLocalizable::partialSelectionWithCommonFilesAlertMessage());
    ASSERT_TRUE(presenter->answer(kAlertDefaultReturn));  // Cancel
    EXPECT_FALSE(shared->isSelectedForRemove());
    EXPECT_EQ(checkState(shared), Qt::Unchecked);

    // A second attempt raises a second alert, and this time it is answered with the other button.
    tick(shared);
    ASSERT_TRUE(presenter->answer(kAlertAlternateReturn));  // Select
    EXPECT_TRUE(shared->isSelectedForRemove());
    // Unticking never asks.
    tick(shared);
    EXPECT_FALSE(shared->isSelectedForRemove());
    // Two alerts in total: one for each tick attempt, none for the untick on the previous line.
    EXPECT_EQ(presenter->alertsShown.size(), 2u);

    // A group holding an unticked shared file asks too; "Select" takes the
    // shared file along, through the gate with the user's confirmation.
    auto prefs = alpha->getDependencies()->getGroupWithType(APP_DEP_GROUP_PREFERENCES);
    tick(prefs);
    ASSERT_EQ(presenter->alertsShown.size(), 3u);
    ASSERT_TRUE(presenter->answer(kAlertAlternateReturn));
    EXPECT_TRUE(shared->isSelectedForRemove());
}

TEST_F(FilesPanelSelectionTest, SelectAllFollowsTheFullDecisionAndDeselectsWithoutAsking) {
    // Solo has no shared files, so selecting everything can proceed without any alert.
    auto solo = application("Solo", {APP_DEP_GROUP_EXECUTABLES, APP_DEP_GROUP_CACHES});
    show(solo);
    auto* button = panel->selectAllButton();
    EXPECT_EQ(button->title(), AppDependenciesLocalizable::selectAll());
    panel->completeRemovalButtonPressed();
    settle();
    EXPECT_EQ(solo->dependenciesContainer()->getRemoveState(), REMOVE_STATE_ALL_SELECTED);
    EXPECT_EQ(button->title(), AppDependenciesLocalizable::deselectAll());
    // The select-all checkbox reports state 1 once everything is selected.
    EXPECT_EQ(panel->selectAllCheckbox()->state(), 1);
    // Pressing the checkbox while all is selected deselects everything, and the button title flips
    // back.
    panel->onSelectAllCheckboxWasPressed();
    EXPECT_EQ(solo->dependenciesContainer()->getRemoveState(), REMOVE_STATE_NOTHING_SELECTED);
    EXPECT_EQ(button->title(), AppDependenciesLocalizable::selectAll());
    EXPECT_TRUE(presenter->alertsShown.empty());

    // With an unticked shared file the full question comes; Cancel changes nothing.
    show(alpha);
    panel->completeRemovalButtonPressed();
    settle();
    ASSERT_EQ(presenter->alertsShown.size(), 1u);
    // Answering the alert with the alternate return here leaves alpha with nothing selected at
    // all.
    ASSERT_TRUE(presenter->answer(kAlertAlternateReturn));
    EXPECT_EQ(alpha->dependenciesContainer()->getRemoveState(), REMOVE_STATE_NOTHING_SELECTED);
}

TEST_F(FilesPanelSelectionTest, SelectServiceFilesPassesTheGateAndIsOffForAnEntryWithoutServiceFiles) {
    // Bare has only an executables group, so there is nothing for the reset button to select: it
    // is disabled and its icon is drawn at half opacity.
    auto bare = application("Bare", {APP_DEP_GROUP_EXECUTABLES});
    show(bare);
    EXPECT_FALSE(panel->applicationResetButton()->isEnabled());
    EXPECT_DOUBLE_EQ(AppDependenciesVC::alphaOf(panel->applicationResetIcon()), 0.5);

    show(alpha);
    EXPECT_TRUE(panel->applicationResetButton()->isEnabled());
    EXPECT_DOUBLE_EQ(AppDependenciesVC::alphaOf(panel->applicationResetIcon()), 1.0);
    // The reset button ticks alpha's own service file.
    panel->applicationResetButtonPressed();
    EXPECT_TRUE(alphaOwn->isSelectedForRemove());
    // Beta still uses the shared preferences file: it stays unticked, and
    // the application itself is not a service file.
    EXPECT_FALSE(shared->isSelectedForRemove());
    EXPECT_FALSE(alpha->getMainBundleDependencyItem() && alpha->getMainBundleDependencyItem()->isSelectedForRemove());
}

TEST_F(FilesPanelSelectionTest, TheTopBarFollowsTheEntryAndTheScreen) {
    // Empty: the select-all controls are off at half opacity.
    show(nullptr);
    EXPECT_FALSE(panel->selectAllButton()->isEnabled());
    EXPECT_FALSE(panel->selectAllCheckbox()->isEnabled());
    EXPECT_DOUBLE_EQ(AppDependenciesVC::alphaOf(panel->selectAllCheckbox()), 0.5);
    EXPECT_DOUBLE_EQ(AppDependenciesVC::alphaOf(panel->selectAllIcon()), 0.5);
    EXPECT_EQ(panel->numberOfRows(), 0);

    show(alpha);
    EXPECT_TRUE(panel->selectAllButton()->isEnabled());
    EXPECT_DOUBLE_EQ(AppDependenciesVC::alphaOf(panel->selectAllCheckbox()), 1.0);
    EXPECT_FALSE(panel->backToScanResultsButton()->isHidden());
    EXPECT_FALSE(panel->applicationResetButton()->isHidden());
    panel->backToScanResults();
    EXPECT_EQ(owner.scanResultsShown, 1);

    // The remains screen has no way back and no "Select Service Files".
    show(remains, true);
    EXPECT_TRUE(panel->backToScanResultsButton()->isHidden());
    EXPECT_TRUE(panel->applicationResetButton()->isHidden());
    EXPECT_TRUE(panel->applicationResetIcon()->isHidden());
    EXPECT_EQ(panel->selectAllButton()->objectName().toStdString(), "uaid:SelectAllButton");
    EXPECT_EQ(panel->backToScanResultsButton()->objectName().toStdString(), "uaid:ShowScanResultsButton");
}

TEST_F(FilesPanelSelectionTest, TheFramesLeaveTheTopBarAndTheInformationBarItsPlace) {
    // Each case gives the expected height of the information bar for one combination of entry,
    // scan state and screen.
    struct Case {
        const char* name;
        bool entry;
        bool scanning;
        int64_t screen;
        double barHeight;
    } cases[] = {
        {"an entry", true, false, kScreenApplications, 30},
        {"no entry", false, false, kScreenApplications, 0},
        {"during a scan", true, true, kScreenApplications, 0},
        {"the extensions screen", true, false, kScreenExtensions, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owner.screen = c.screen;
        AppsListManager::GetInstance().setIsScanning(c.scanning);
        show(c.entry ? alpha : nullptr);
        panel->repositionAllSubviews();
        // Rectangles are built in Mac coordinates measured from the bottom and then converted. For
        // the entry case (barHeight 30), the inner view spans y 30 to kHeight-33, which leaves the
        // top 33 pixels to the top bar and the bottom 30 to the information bar.
        const QRect inner = pixelRectFromQt(
            qtRectFromMac(QRectF(0, c.barHeight, kWidth, kHeight - 33 - c.barHeight), kHeight));
        EXPECT_EQ(panel->innerView()->geometry(), inner);
        // The information bar is checked only when the panel has one.
        if (auto* bar = panel->infoBarView()) {
            EXPECT_EQ(bar->geometry(), pixelRectFromQt(qtRectFromMac(QRectF(0, 0, kWidth, c.barHeight), kHeight)));
        }
        show(nullptr);
    }
    // The scanning flag and the owner's screen are shared by later tests, so they are put back
    // after the loop.
    AppsListManager::GetInstance().setIsScanning(false);
    owner.screen = kScreenApplications;
}

TEST_F(FilesPanelSelectionTest, MakingTheOutlineActivePicksARow) {
    // The panel sits in a real, active window so that focus changes can be observed; the wait
    // gives activation up to 30 seconds.
    auto window = std::make_unique<QWidget>();
    panel->view()->setParent(window.get());
    window->resize(kWidth, kHeight);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 30000));

    // One row (a single collapsed group): row 0.
    auto single = application("Single", {APP_DEP_GROUP_EXECUTABLES});
    auto executables = single->getDependencies()->getGroupWithType(APP_DEP_GROUP_EXECUTABLES);
    executables->setIsOutlineViewItemExpanded(false);
    show(single);
    ASSERT_EQ(panel->numberOfRows(), 1);
    // The posted notification makes the outline active; with a single row, that row is picked.
    platform::NotificationCenter::defaultCenter().post(std::string(AppNotification::MakeDependenciesViewActiveNotificationName()));
    EXPECT_EQ(panel->selectedRow(), 0);

    // Empty: nothing is selected, the focus still moves.
    show(nullptr);
    window->setFocus();
    panel->makeOutlineViewActive();
    // With no rows, nothing can be selected, yet the outline still receives focus.
    EXPECT_EQ(panel->selectedRow(), -1);
    EXPECT_EQ(QApplication::focusWidget(), &outline());

    // Otherwise the first item under the first group, or the last selected object.
    show(alpha);
    panel->makeOutlineViewActive();
    // Row 0 is the first group's header, so its first item sits at row 1.
    EXPECT_EQ(panel->selectedRow(), 1);
    panel->selectRowExclusively(panel->rowForItem(alphaOwn));
    // Switching to beta and back must restore the row selected before.
    show(beta);
    show(alpha);
    panel->makeOutlineViewActive();
    EXPECT_TRUE(panel->selectedItem() == OutlineItem(alphaOwn));

    // The main menu's Reveal and Get Info: a selected file that exists, with the outline focused.
    EXPECT_TRUE(panel->hasSelectedDependency());
    // Deleting the file from disk makes hasSelectedDependency false, so the query depends on
    // whether the file exists.
    ASSERT_TRUE(platform::removeItem(alphaOwn->getPath()).ok());
    EXPECT_FALSE(panel->hasSelectedDependency());
    // The view is detached before the window is destroyed at the end of scope, since the window
    // would otherwise delete it as a child.
    panel->view()->setParent(nullptr);
}

TEST_F(FilesPanelSelectionTest, PreparingARescanAnnouncesNewAdvertisements) {
    int posted = 0;
    // The observer counts posts for the test's duration; the token keeps the registration alive.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(PromoManager::kAdvertisementHtmlChangedNotificationName), [&](const platform::Notification&) { ++posted; });
    platform::NotificationCenter::defaultCenter().post(std::string(AppNotification::PrepareForRescanNotificationName()));
    // Exactly one advertisement notice per rescan preparation.
    EXPECT_EQ(posted, 1);
}

}  // namespace
