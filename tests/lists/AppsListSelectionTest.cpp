/*
 * Drives the apps list controller through its selection paths: check-box clicks and Return on a
 * row, keys and menu notifications that only act while the outline has focus, Select All limited
 * to the rows the search shows, the one-click uninstall button, and the pixels of drawn rows. The
 * fixture installs a scripted sheet presenter that answers the shared-files questions, an owner
 * that records review requests, and a workspace opener that records paths. Each test adds entries,
 * calls load() to build and show a controller, and drains the main queue before asserting so
 * queued handling has run. The rows fixture also copies the check-box images into the program's
 * resources folder, so painted rows can be checked by pixel colour and saved as pictures.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <filesystem>

#include "ListsTestSupport.h"
#include "lists/AppsListItemDelegate.h"
#include "lists/AppsListOutlineModel.h"
#include "support/SourceTree.h"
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
    // Gives the list the manager that asks the shared-files question. SetUp creates it, so it is
    // null before SetUp has run.
    ConcurrentSelectionAlertManager* concurrentSelectionAlertManager() override { return alerts.get(); }
    // Stores each review request instead of opening a panel, so tests can count owner.reviews and
    // check whether a review ignores the ticked selection.
    void showSelectedFilesVCWithSpecificRemoveInfo(const std::shared_ptr<SpecificRemoveInfo>& info) override {
        reviews.push_back(info);
    }
    std::unique_ptr<ConcurrentSelectionAlertManager> alerts;
    std::vector<std::shared_ptr<SpecificRemoveInfo>> reviews;
};

// URLs and files open as no-ops, while reveal and info record the path they get, so the
// menu-command tests can count how many requests reached the workspace.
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
    // The order matters here. The presenter is installed before anything can raise an alert. The
    // alert manager's lambda captures this, so the fixture's window is read only when a question
    // is asked. The opener is registered on the shared workspace so that notifications reach it.
    void SetUp() override {
        ListsFixture::SetUp();
        presenter = ScriptedSheetPresenter::install();
        owner.alerts = std::make_unique<ConcurrentSelectionAlertManager>(
            [this] { return platform::WindowHandle(window); });
        opener = std::make_shared<RecordingOpener>();
        platform::Workspace::sharedWorkspace().setOpenerForTesting(opener);
        // Rows show their check boxes and sizes only with the home folder readable.
        DiskAccessRestoreManager::GetInstance().updateIsUserFolderAccessibleCachedValue();
    }
    // The controller is destroyed first, before the disk-access cache, the workspace opener and
    // the presenter it may use are reset. The table test calls TearDown and SetUp itself to start
    // each row fresh.
    void TearDown() override {
        vc.reset();
        DiskAccessRestoreManager::resetForTesting();
        platform::Workspace::sharedWorkspace().setOpenerForTesting(nullptr);
        presenter.reset();
        ListsFixture::TearDown();
    }
    // The owner serves as both owner and delegate, and the scan starter is empty, so no scan runs.
    // The drain lets queued start-up work finish before the test looks.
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
        // Waits up to 30000 ms for the window to become active. QTest keys go to the focused
        // widget, so without this a key click would miss the outline.
        ASSERT_TRUE(QTest::qWaitForWindowActive(vc->view()->window(), 30000));
        vc->viewWithAppsList()->setFocus();
        ASSERT_TRUE(vc->viewWithAppsList()->hasFocus());
    }
    // The remains screen, once the switch has moved.
    void showRemains() {
        bool done = false;
        // Screen state 1 is the remains screen. Advancing the fake clock by 0.4 s lets the switch
        // animation end, and the drain runs the completion that sets done.
        vc->showScreenState(1, [&](bool finished) { done = finished; });
        clock->advance(platform::Seconds(0.4));
        platform::drainMainQueue();
        ASSERT_TRUE(done);
    }
    // Alpha and Beta share a preferences file.
    void addSharing() {
        // Both entries receive the same item object, so the shared file's tick is seen by both.
        // That tick is what the tick questions decide.
        alpha = add(apps(), "Alpha", 1);
        beta = add(apps(), "Beta", 1);
        shared = item("/Users/tester/Library/Preferences/com.example.shared.plist", APP_DEP_GROUP_PREFERENCES);
        alpha->getDependencies()->addDependencyItem(shared);
        beta->getDependencies()->addDependencyItem(shared);
    }
    // Remove state as the tests read it: 0 when nothing is ticked, 1 after a full tick, -1 when
    // partly ticked.
    static int64_t state(const AppsContainerPtr& entry) { return entry->dependenciesContainer()->getRemoveState(); }
    // Return only acts on the selected row of the focused outline, so that path first selects the
    // row and focuses the outline. A click goes straight to checkboxPressedForItem. Both paths
    // drain afterwards so the controller's queued handling runs.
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
    // The alert manager's provider returns this window's handle as the parent of its question.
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
    // The entry's remove state once the press, and any answer to the question, has been handled.
    int64_t after;
    // Whether the shared preferences file ends up ticked for removal. It is checked only when
    // shared is set.
    bool sharedTicked;
};

// Every row runs twice, once by click and once by Return. Worked example for "Keep Common keeps
// it": Alpha starts at 0, the press opens one alert, kAlertDefaultReturn answers it, and Alpha
// ends at -1 with the shared file still unticked.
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
            // Replaces the controller, presenter, alert manager and opener for each row, so the
            // open-alert count starts at zero.
            TearDown();
            SetUp();
            if (row.sharing) {
                addSharing();
            } else {
                alpha = add(apps(), "Alpha", 1);
                add(apps(), "Beta", 1);
            }
            // Ticks Alpha but keeps the shared file unticked before the list is built, so the row
            // starts at -1.
            if (row.before == -1) alpha->dependenciesContainer()->selectWithKeepCommonServiceFiles();
            load();
            ASSERT_EQ(state(alpha), row.before);
            // Remembers how many selections the owner has seen, so the later check counts only the
            // ones this press adds.
            const size_t told = owner.selections.size();
            press(alpha, byReturn);
            if (row.answer) {
                // Exactly one alert must be open. answer reports whether the scripted presenter
                // could answer it.
                ASSERT_EQ(presenter->openAlerts.size(), 1u);
                ASSERT_TRUE(presenter->answer(*row.answer));
            } else {
                EXPECT_TRUE(presenter->openAlerts.empty());
            }
            // The chosen answer is handled on the main queue, so the states are read only after
            // this drain.
            platform::drainMainQueue();
            EXPECT_EQ(state(alpha), row.after);
            if (shared) {
                EXPECT_EQ(shared->isSelectedForRemove(), row.sharedTicked);
            }
            // Both paths must leave Alpha as the selected entry and as the entry at the selected
            // row index.
            EXPECT_EQ(vc->getSelectedAppItem(), alpha);
            EXPECT_EQ(vc->dataDisplayController()->appItemAtRowIndex(vc->dataDisplayController()->selectedRowIndex()),
                      alpha);
            // Only the click path is required to report the selection to the owner.
            if (!byReturn) {
                ASSERT_GT(owner.selections.size(), told);  // the files panel shows the entry
                EXPECT_EQ(owner.selections.back(), alpha);
            }
        }
    }
}

// Right arrow posts the dependencies-view notification only once an entry is selected. After focus
// moves to the search field, none of the keys or menu commands act.
TEST_F(AppsListSelectionTest, OtherKeysAndTheMenuCommandsActOnlyWithTheOutlineFocused) {
    auto app = add(apps(), "Alpha", 1);
    load();
    std::vector<std::string> posted;
    // Records the name of each posted notification of this kind, so the test can count how many
    // were posted.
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

    // The preview controller is emptied first, so the item count afterwards shows only what the
    // space key added.
    auto& quickLook = QuickLookController::sharedQuickLookController();
    quickLook.setFileItemsByPaths({});
    // Space is sent as a key-pressed notification rather than a QTest key, while the outline still
    // has focus and Alpha is selected.
    AppNotification::CreateKeyPressedNotificationWithCode(kSpaceKeyCode);
    ASSERT_EQ(quickLook.items().size(), 1u);
    QuickLookController::showPreviewPanel();  // closes it again

    // With Alpha selected, the reveal command and the info command each reach the recording opener
    // exactly once.
    AppNotification::CreateRevealInFinderNotification();
    AppNotification::CreateGetInfoNotification();
    EXPECT_EQ(opener->revealed.size(), 1u);
    EXPECT_EQ(opener->info.size(), 1u);

    // With the search field focused the list answers nothing.
    vc->searchTextField->setFocus();
    // With the search field focused, none of these three has an effect: nothing new is posted,
    // Alpha stays unticked, and the reveal count stays at 1.
    AppNotification::CreateKeyPressedNotificationWithCode(kRightArrowKeyCode);
    AppNotification::CreateKeyPressedNotificationWithCode(kReturnKeyCode);
    AppNotification::CreateRevealInFinderNotification();
    EXPECT_EQ(posted.size(), 1u);
    EXPECT_EQ(state(app), 0);
    EXPECT_EQ(opener->revealed.size(), 1u);
}

// A remains entry has no bundle to preview, so space leaves the preview empty. The info command
// falls back to the entry's first file, whose path lies in the caches folder.
TEST_F(AppsListSelectionTest, SpaceOnARemainsEntryWithoutABundleShowsNothingAndGetInfoTakesItsFirstFile) {
    auto gone = add(remains(), "Gone", 1);
    load();
    showRemains();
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

// With the search at "Alpha", Select All ticks only Alpha. Its shared file stays unticked because
// Beta, which also uses it, is hidden, so Alpha reads -1 and Other, filtered out, stays 0. Once
// the search is cleared, Beta is shown, and the shared file and both entries become ticked.
TEST_F(AppsListSelectionTest, SelectAllTicksOnlyTheShownEntriesThroughTheGate) {
    addSharing();
    auto other = add(apps(), "Other", 1);
    load();
    QTest::keyClicks(vc->searchTextField, "Alpha");
    vc->selectAllApplications();
    EXPECT_EQ(state(alpha), -1);  // Beta is hidden: the shared file stays unticked
    EXPECT_FALSE(shared->isSelectedForRemove());
    EXPECT_EQ(state(other), 0);

    // Selecting all the text and pressing Backspace empties the search. The drain lets the filter
    // apply before Select All runs.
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
    // Clicks the viewport at the centre of the check-box frame the outline reports, so the click
    // goes through the outline's own hit test.
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, outline->checkboxFrameAtRow(row).center());
    platform::drainMainQueue();
    EXPECT_EQ(state(solo), 1);
    EXPECT_EQ(vc->getSelectedAppItem(), solo);
    // The model's check state is read only after the throttled refresh has had two seconds to run.
    advance(2);  // the throttled refresh redraws the row
    row = vc->dataDisplayController()->rowOfItem(solo.get());
    EXPECT_EQ(row.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_FALSE(outline->grab().isNull());
}

TEST_F(AppsListSelectionTest, TheUninstallButtonsEntryAndTheNewestBadge) {
    auto solo = add(apps(), "Solo", 1);
    solo->setIsNewest(true);
    auto gone = add(remains(), "Gone", 1);
    load();
    vc->dataDisplayController()->selectItem(solo.get());
    // The uninstall button's entry is the selected entry, and only while no scan is running.
    EXPECT_EQ(vc->oneClickUninstallAppItem(), solo);
    EXPECT_FALSE(solo->isNewest());  // selecting the row clears its badge

    manager().setIsScanning(true);
    EXPECT_FALSE(vc->oneClickUninstallAppItem());
    manager().setIsScanning(false);

    // Without shared files the review opens at once, for this entry alone.
    vc->performCleanUpForItem(solo);
    // Nothing is shared, so no alert opens and exactly one review is requested.
    platform::drainMainQueue();
    EXPECT_TRUE(presenter->openAlerts.empty());
    ASSERT_EQ(owner.reviews.size(), 1u);
    EXPECT_TRUE(owner.reviews[0]->ignoringSelection());

    showRemains();
    vc->dataDisplayController()->selectItem(gone.get());
    EXPECT_EQ(vc->getSelectedAppItem(), gone);
    // Even with an entry selected, the remains screen yields no uninstall entry.
    EXPECT_FALSE(vc->oneClickUninstallAppItem());  // never on the remains screen
}

// The first request is answered with keep-common and opens one review. The second is answered with
// cancel, so the review count stays at 1.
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

// --- Rows as drawn

class AppsListRowsTest : public AppsListSelectionTest {
protected:
    // Copies the three check-box images from the source tree into the fake program's Resources
    // folder under the test root. overwrite_existing keeps the copy from failing when a file is
    // already there.
    void SetUp() override {
        AppsListSelectionTest::SetUp();
        // The program's check-box images, as the built program has them.
        namespace fs = std::filesystem;
        const fs::path resources = root.phys(std::string(kProgramPath) + "/Contents/Resources");
        fs::create_directories(resources);
        for (const char* name : {"checkbox0.png", "checkbox1.png", "checkbox2.png"})
            fs::copy_file(brisqoSourceDir() / "resources/images" / name, resources / name,
                          fs::copy_options::overwrite_existing);
    }
    AppsListOutlineView* outline() const { return vc->viewWithAppsList(); }
    AppsListItemDelegate* rows() const { return qobject_cast<AppsListItemDelegate*>(outline()->itemDelegate()); }
    QModelIndex rowOf(const AppsListItem* item) const { return vc->dataDisplayController()->rowOfItem(item); }
    // The delegate's layout for an entry's row, giving the icon, size and check-box rectangles and
    // the flags that the row tests read.
    AppsListItemDelegate::EntryLayout layoutOf(const AppsListItem* item) const {
        return rows()->entryLayout(rowOf(item));
    }
    static QColor rgb(int r, int g, int b) { return QColor(r, g, b); }
};

// Each kind of row at its height: the background above the text and the
// line along the bottom edge. Kept as pictures in the build folder.
TEST_F(AppsListRowsTest, EachKindOfRowAtRowHeight) {
    apps()->setDisplaySortType(SORT_TYPE(0));  // by size, in sections
    // Big is 200,000,000 bytes and three days old, so it is the first entry under the first
    // section row.
    auto big = add(apps(), "Big", 200'000'000, ago(3 * 86400));
    auto beta = add(apps(), "Beta", 2, ago(86400));
    auto alpha = add(apps(), "Alpha", 1);
    beta->setIsNewest(true);
    auto suite = addGroup("Suite", {"Writer", "Sheets"});
    load();
    outline()->expand(rowOf(suite.get()));
    vc->dataDisplayController()->selectItem(alpha.get());
    platform::drainMainQueue();
    // The model's first top-level row must be a section node, since the table below samples it as
    // one.
    const QModelIndex section = outline()->model()->index(0, 0);
    ASSERT_EQ(section.data(AppsListOutlineModel::NodeKindRole).toInt(), int(AppsListOutlineModel::SectionNode));
    ASSERT_EQ(outline()->indexBelow(section), rowOf(big.get()));
    const auto member = suite->childAtIndex(0);
    ASSERT_TRUE(rowOf(member.get()).isValid());
    ASSERT_EQ(outline()->indexAbove(rowOf(alpha.get())), rowOf(beta.get())) << "the larger Beta comes first";

    // Each row kind gives its expected height, the colour just under its top edge, and the colour
    // of its bottom line.
    struct Row {
        const char* name;
        QModelIndex index;
        int height;
        QColor background, line;
    } const table[] = {
        {"section", section, 30, rgb(244, 245, 250), rgb(234, 235, 241)},
        {"entry-before-section", rowOf(big.get()), 62, rgb(255, 255, 255), rgb(234, 235, 241)},
        {"entry-above-selected", rowOf(beta.get()), 62, rgb(255, 255, 255), QColor(0xce, 0xdc, 0xea)},
        {"selected-entry", rowOf(alpha.get()), 62, rgb(231, 243, 255), QColor(0xce, 0xdc, 0xea)},
        {"group-member", rowOf(member.get()), 62, QColor(0xfa, 0xfa, 0xfa), rgb(246, 246, 246)},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const QRect rect = outline()->visualRect(row.index);
        ASSERT_EQ(rect.height(), row.height);
        const QImage shot = outline()->viewport()->grab(rect).toImage();
        shot.save(QStringLiteral(BRISQO_GRAB_DIR "/apps-list-row-%1.png").arg(QString::fromLatin1(row.name)));
        // Samples at 55% of the shot's width, for example x = 165 in a shot 300 pixels wide. The
        // background is read 3 pixels from the top and the line on the last pixel row.
        const int x = shot.width() * 55 / 100;
        EXPECT_EQ(shot.pixelColor(x, 3).rgb(), row.background.rgb());
        EXPECT_EQ(shot.pixelColor(x, shot.height() - 1).rgb(), row.line.rgb());
    }
    // The selected entry's size is in the accent colour, the others' in the text colour.
    auto reddish = [&](const AppsContainerPtr& entry) {
        const auto layout = layoutOf(entry.get());
        const QImage shot = outline()->viewport()->grab(layout.size).toImage();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (const QColor c = shot.pixelColor(x, y); c.red() > 180 && c.green() < 140) return true;
        return false;
    };
    EXPECT_TRUE(reddish(alpha));
    EXPECT_FALSE(reddish(beta));

    // A section row above the selected entry takes the selection's line.
    vc->dataDisplayController()->selectItem(big.get());
    platform::drainMainQueue();
    const QImage shot = outline()->viewport()->grab(outline()->visualRect(section)).toImage();
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() - 1).rgb(), QColor(0xce, 0xdc, 0xea).rgb());
}

TEST_F(AppsListRowsTest, TheCellsPartsFollowTheEntryAndTheScreen) {
    auto dated = add(apps(), "Dated", 1, ago(86400));
    auto undated = add(apps(), "Undated", 1);
    auto gone = add(remains(), "Gone", 1, ago(86400));
    auto epoch = add(remains(), "Epoch", 1, platform::TimePoint{});
    load();
    // Entries on the applications screen get a 44-pixel icon and remains get 30. A dated entry
    // shows its date and an undated one does not.
    EXPECT_EQ(layoutOf(dated.get()).icon.size(), QSize(44, 44));
    EXPECT_TRUE(layoutOf(dated.get()).hasDate);
    EXPECT_FALSE(layoutOf(undated.get()).hasDate);
    EXPECT_FALSE(layoutOf(dated.get()).showsBadge);
    showRemains();
    EXPECT_EQ(layoutOf(gone.get()).icon.size(), QSize(30, 30));
    EXPECT_FALSE(layoutOf(epoch.get()).hasDate);  // the zero date reads as none

    // Without access to the home folder: no check box, no size, no button.
    DiskAccessRestoreManager::resetForTesting();
    EXPECT_FALSE(layoutOf(gone.get()).showsCheckbox);
    EXPECT_TRUE(outline()->checkboxFrameAtRow(rowOf(gone.get())).isNull());
}

// The size column is as wide as the widest size text seen, and stays so
// when that row goes.
TEST_F(AppsListRowsTest, TheSizeColumnOnlyGrows) {
    auto small = add(apps(), "Small", 1);
    // This size gives the widest size text, which sets the width of the size column.
    auto large = add(apps(), "Large", 123'456'789'012);
    load();
    // Grabbing paints every row, so the delegate measures every size text before the widths are
    // compared.
    outline()->viewport()->grab();  // every row painted once
    platform::drainMainQueue();
    const int wide = layoutOf(small.get()).size.width();
    EXPECT_EQ(layoutOf(large.get()).size.width(), wide);
    EXPECT_EQ(layoutOf(large.get()).size.right(), layoutOf(small.get()).size.right());
    // The column must be at least as wide as Large's size text measured in a 12-point copy of the
    // outline's font.
    EXPECT_GE(wide, QFontMetrics([&] {
                        QFont font = outline()->font();
                        font.setPointSizeF(12);
                        return font;
                    }()).horizontalAdvance(QString::fromStdString(large->getDisplaySize())));
    // Filtering to "Small" removes Large's row, yet Small's size rectangle keeps the width Large
    // set.
    QTest::keyClicks(vc->searchTextField, "Small");
    platform::drainMainQueue();
    ASSERT_FALSE(rowOf(large.get()).isValid());
    EXPECT_EQ(layoutOf(small.get()).size.width(), wide);
}

// A partly ticked entry shows the mixed image; the box is on when the next
// click unticks it (an unticked file is shared), off when it ticks everything.
TEST_F(AppsListRowsTest, TheMixedCheckBoxIsOnWhenTheNextClickDeselects) {
    using Look = AppsListItemDelegate::CheckboxLook;
    addSharing();
    auto solo = add(apps(), "Solo", 1);
    auto soloCache = item("/Users/tester/Library/Caches/com.example.solo");
    solo->getDependencies()->addDependencyItem(soloCache);
    load();
    alpha->dependenciesContainer()->selectWithKeepCommonServiceFiles();
    ASSERT_EQ(state(alpha), -1);
    soloCache->setSelection(true);
    ASSERT_EQ(state(solo), -1);
    // Alpha is partly ticked and its unticked file is shared, so the next click unticks it: the
    // box is on and uses the mixed image. Solo is partly ticked but has nothing shared, so the
    // next click ticks everything and the box is off. Beta has nothing ticked.
    EXPECT_EQ(rows()->checkboxLookAtRow(rowOf(alpha.get())), (Look{true, "checkbox2"}));
    EXPECT_EQ(rows()->checkboxLookAtRow(rowOf(solo.get())), (Look{false, "checkbox2"}));
    EXPECT_EQ(rows()->checkboxLookAtRow(rowOf(beta.get())), (Look{false, "checkbox0"}));
    outline()->viewport()->grab(outline()->visualRect(rowOf(alpha.get())))
        .save(QStringLiteral(BRISQO_GRAB_DIR "/apps-list-row-mixed.png"));
    // Pressing the partly ticked Alpha unticks it. Pressing Solo ticks it fully, which gives the
    // on box with the full-tick image.
    vc->checkboxPressedForItem(alpha);
    platform::drainMainQueue();
    EXPECT_EQ(state(alpha), 0);
    vc->checkboxPressedForItem(solo);
    platform::drainMainQueue();
    EXPECT_EQ(rows()->checkboxLookAtRow(rowOf(solo.get())), (Look{true, "checkbox1"}));
}

// While a scan runs every check box is drawn disabled and a click on it
// only selects the row.
TEST_F(AppsListRowsTest, CheckBoxesAreDisabledDuringAScan) {
    auto solo = add(apps(), "Solo", 1);
    add(apps(), "Other", 1);
    load();
    manager().setIsScanning(true);
    // During a scan the check box is still laid out but marked disabled. A click at its centre
    // leaves Solo at 0 and only selects the row.
    const auto layout = layoutOf(solo.get());
    EXPECT_TRUE(layout.showsCheckbox);
    EXPECT_FALSE(layout.checkboxEnabled);
    outline()->viewport()->grab(outline()->visualRect(rowOf(solo.get())))
        .save(QStringLiteral(BRISQO_GRAB_DIR "/apps-list-row-scanning.png"));
    QTest::mouseClick(outline()->viewport(), Qt::LeftButton, {}, layout.checkbox.center());
    platform::drainMainQueue();
    EXPECT_EQ(state(solo), 0);
    EXPECT_EQ(vc->getSelectedAppItem(), solo);
    EXPECT_TRUE(outline()->uninstallButtonFrameAtRow(rowOf(solo.get())).isNull());  // no button either
    manager().setIsScanning(false);
    EXPECT_TRUE(layoutOf(solo.get()).checkboxEnabled);
}

// The button shows on the selected entry's row only; hovering lights it,
// a click opens the review for that entry, a release elsewhere does nothing.
TEST_F(AppsListRowsTest, TheUninstallButtonIsDrawnOnTheSelectedRowAndTakesClicks) {
    auto solo = add(apps(), "Solo", 1);
    auto other = add(apps(), "Other", 1);
    auto gone = add(remains(), "Gone", 1);
    load();
    // No row is selected yet, so no row has a button frame.
    EXPECT_TRUE(outline()->uninstallButtonFrameAtRow(rowOf(solo.get())).isNull());
    vc->dataDisplayController()->selectItem(solo.get());
    platform::drainMainQueue();
    const QRect button = outline()->uninstallButtonFrameAtRow(rowOf(solo.get()));
    ASSERT_FALSE(button.isNull());
    EXPECT_TRUE(outline()->uninstallButtonFrameAtRow(rowOf(other.get())).isNull());
    outline()->viewport()->grab(outline()->visualRect(rowOf(solo.get())))
        .save(QStringLiteral(BRISQO_GRAB_DIR "/apps-list-row-uninstall.png"));

    const QPoint edge(button.left() + 3, button.center().y());  // inside, clear of the title
    // Reads the pixel 3 pixels in from the left at the button's mid-height. It is white at rest,
    // changes under the pointer, and takes a fixed colour while pressed.
    const auto buttonColor = [&] { return outline()->viewport()->grab(button).toImage().pixelColor(3, button.height() / 2); };
    EXPECT_EQ(buttonColor(), QColor(Qt::white));
    QTest::mouseMove(outline()->viewport(), button.center());
    EXPECT_TRUE(outline()->isUninstallButtonHovered(rowOf(solo.get())));
    EXPECT_NE(buttonColor(), QColor(Qt::white));  // lit under the pointer
    outline()->viewport()->grab(outline()->visualRect(rowOf(solo.get())))
        .save(QStringLiteral(BRISQO_GRAB_DIR "/apps-list-row-uninstall-hovered.png"));
    // Moves one button width left of the centre, off the button, which clears the hover.
    QTest::mouseMove(outline()->viewport(), button.center() - QPoint(button.width(), 0));
    EXPECT_FALSE(outline()->isUninstallButtonHovered(rowOf(solo.get())));

    // Pressed, then released off the button: nothing.
    QTest::mousePress(outline()->viewport(), Qt::LeftButton, {}, edge);
    EXPECT_TRUE(outline()->isUninstallButtonPressed(rowOf(solo.get())));
    EXPECT_EQ(buttonColor(), QColor(0x21, 0x4f, 0x80));
    outline()->viewport()->grab(outline()->visualRect(rowOf(solo.get())))
        .save(QStringLiteral(BRISQO_GRAB_DIR "/apps-list-row-uninstall-pressed.png"));
    // The press is released 40 pixels below the button's centre, off the button, so no review is
    // requested.
    QTest::mouseRelease(outline()->viewport(), Qt::LeftButton, {}, button.center() + QPoint(0, 40));
    platform::drainMainQueue();
    EXPECT_TRUE(owner.reviews.empty());

    // A full click on the centre opens the review for Solo alone, with no question asked, and Solo
    // stays selected.
    QTest::mouseClick(outline()->viewport(), Qt::LeftButton, {}, button.center());
    platform::drainMainQueue();
    EXPECT_TRUE(presenter->openAlerts.empty());  // nothing shared: no question
    ASSERT_EQ(owner.reviews.size(), 1u);
    EXPECT_TRUE(owner.reviews[0]->ignoringSelection());
    EXPECT_EQ(vc->getSelectedAppItem(), solo);

    showRemains();
    vc->dataDisplayController()->selectItem(gone.get());
    platform::drainMainQueue();
    // On the remains screen even the selected entry's row has no button frame.
    EXPECT_TRUE(outline()->uninstallButtonFrameAtRow(rowOf(gone.get())).isNull());
}

}  // namespace
