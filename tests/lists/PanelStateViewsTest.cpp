/*
 * Checks the right panel's state views inside a shown host widget, driven by a FakePanelOwner. The
 * empty-selection pointer and the no-results arrow each play once per kind of list, and each play
 * sets a bit in the stored bouncing-arrow settings; later views of that kind stand still. The
 * scanning view takes directory reports from the tree separator's listener on any thread and
 * applies them only once the main queue is drained. The scan-results frame hosts the summary table
 * and follows list changes and extension-total notifications.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <thread>

#include "RightPanelTestSupport.h"
#include "foundation/AppNotification.h"
#include "foundation/PathsGenerator.h"
#include "foundation/StringUtils.h"
#include "leftovers/DependenciesTreeSeparator.h"
#include "lists/DependenciesEmptySelectionStateViewController.h"
#include "lists/DependenciesScanResultsViewController.h"
#include "lists/DependenciesScanningStateViewController.h"
#include "lists/NoAppsFoundForSearchQueryVC.h"
#include "lists/ScanResultInfoViewController.h"
#include "settings/BouncingArrow.h"
#include "ui-kit/WidgetAnimations.h"

namespace {

class PanelStateViewsTest : public RightPanelFixture {
protected:
    void SetUp() override {
        RightPanelFixture::SetUp();
        host = std::make_unique<QWidget>();
        // appear gives each view this size through the host's rect.
        host->resize(620, 597);
        host->show();
    }
    void TearDown() override {
        host.reset();
        RightPanelFixture::TearDown();
    }
    // Puts the view into the shown host, or takes it out.
    void appear(QWidget* view) {
        view->setParent(host.get());
        view->setGeometry(host->rect());
        view->show();
    }
    // Animations whose frames all equal the first count as not moving: this is how a view that
    // shows only its first frame is told apart from a playing one.
    static bool moves(const AnimatedImageView* view) {
        const auto* animation = view->animation();
        if (!animation) return false;
        for (const auto& frame : animation->values)
            if (frame != animation->values.front()) return true;
        return false;
    }
    // Bit set of arrows that have already played; each play ORs in its own bit.
    static uint64_t arrowsShown() { return UserDefaultsSettings::GetInstance().bouncingArrowSettings()->value(); }

    std::unique_ptr<QWidget> host;
    FakePanelOwner owner;
};

TEST_F(PanelStateViewsTest, ThePointerMovesOnceForApplicationsAndOnceForRemains) {
    DependenciesEmptySelectionStateViewController vc;
    vc.setController(&owner);
    appear(vc.view());
    EXPECT_EQ(vc.textLabel()->text().toStdString(), owner.list.description);
    EXPECT_FALSE(vc.appImage()->pixmap().isNull());
    EXPECT_TRUE(vc.shouldShowAnimation());
    EXPECT_TRUE(moves(vc.gifView()));
    // Playing the applications pointer records its bit.
    EXPECT_EQ(arrowsShown(), BouncingArrow::SelectApplication());

    // Moving to a screen of scale 2 reloads the double-sized frames, still moving.
    const QSize normal = vc.gifView()->animation()->values.front().size();
    // The provider stands for the screen's scale; backingPropertiesDidChange reloads the picture
    // through it.
    vc.setBackingScaleFactorProvider([] { return 2.0; });
    vc.backingPropertiesDidChange();
    EXPECT_TRUE(moves(vc.gifView()));
    EXPECT_EQ(vc.gifView()->animation()->values.front().size(), normal * 2);
    // Restores the default provider so later steps use the ordinary scale.
    vc.setBackingScaleFactorProvider(nullptr);

    vc.view()->hide();
    // Hiding the view stops the movement.
    EXPECT_FALSE(moves(vc.gifView()));
    vc.view()->show();  // the applications pointer moved already: it stands still
    EXPECT_FALSE(vc.shouldShowAnimation());
    EXPECT_FALSE(moves(vc.gifView()));
    ASSERT_NE(vc.gifView()->animation(), nullptr);  // its first frame shows, with the full timing
    // More than one frame's 0.1 seconds remains: the still picture keeps the whole loop's timing.
    EXPECT_GT(vc.gifView()->animation()->duration, 0.1);

    // Remains have their own bit, not yet set, so showing again plays the pointer and adds that
    // bit.
    owner.list.leftovers = true;
    vc.view()->hide();
    vc.view()->show();
    EXPECT_TRUE(moves(vc.gifView()));
    EXPECT_EQ(arrowsShown(), BouncingArrow::SelectApplication() | BouncingArrow::SelectRemains());
}

TEST_F(PanelStateViewsTest, WithoutAnOwnerTheTextStaysAsItIs) {
    DependenciesEmptySelectionStateViewController vc;
    vc.view();
    // Without a controller updateContent has no list to describe, so the label stays empty.
    vc.updateContent();
    EXPECT_EQ(vc.textLabel()->text(), "");
}

TEST_F(PanelStateViewsTest, TheNoResultsArrowBouncesOnlyUntilItsBitIsSet) {
    owner.list.query = "zzz";
    auto first = std::make_unique<NoAppsFoundForSearchQueryVC>();
    first->setController(&owner);
    first->updateContent();  // before the view is loaded: nothing happens
    EXPECT_FALSE(first->animationWasAdded());
    appear(first->view());
    EXPECT_EQ(first->textLabel()->text(), "No applications found for \"zzz\".");
    EXPECT_EQ(first->clearSearchQueryLabel()->text(), "Clear searched text to show all items.");
    EXPECT_TRUE(first->animationWasAdded());
    // A bouncing arrow carries the single animation key "Jumping".
    EXPECT_EQ(WidgetAnimations::animationKeys(first->arrowImage()), std::vector<std::string>{"Jumping"});
    EXPECT_EQ(arrowsShown(), BouncingArrow::NoAppsForSearchQuery());

    // A new view for the same kind of list no longer bounces.
    auto second = std::make_unique<NoAppsFoundForSearchQueryVC>();
    second->setController(&owner);
    appear(second->view());
    // The content is set up, but the arrow's bit is already set, so no animation key is attached.
    EXPECT_TRUE(second->animationWasAdded());
    EXPECT_TRUE(WidgetAnimations::animationKeys(second->arrowImage()).empty());

    // The remains have their own arrow and text.
    owner.list.leftovers = true;
    auto remains = std::make_unique<NoAppsFoundForSearchQueryVC>();
    remains->setController(&owner);
    // A leftovers list reads its own text and bit, so this third view bounces again.
    appear(remains->view());
    EXPECT_EQ(remains->textLabel()->text(), "No remains found for \"zzz\".");
    EXPECT_EQ(WidgetAnimations::animationKeys(remains->arrowImage()), std::vector<std::string>{"Jumping"});
    EXPECT_EQ(arrowsShown(), BouncingArrow::NoAppsForSearchQuery() | BouncingArrow::NoRemainsFotSearchQuery());
}

TEST_F(PanelStateViewsTest, TheScanningLineFollowsTheSeparatorFromAnyQueue) {
    auto vc = std::make_unique<DependenciesScanningStateViewController>();
    appear(vc->view());
    EXPECT_EQ(vc->textLabel()->text(), "Scanning applications…");
    EXPECT_EQ(vc->gifViewHeight(), 300);
    EXPECT_EQ(vc->gifViewYPos(), -30);
    EXPECT_TRUE(moves(vc->gifView()));
    EXPECT_TRUE(vc->progressIndicator()->isAnimating());

    auto separator = DependenciesTreeSeparator::GetInstance();
    auto listener = separator->scanningDirectoryNameListener();
    ASSERT_TRUE(listener);
    // The report comes from another thread; join makes sure it was posted before the check below.
    std::thread([listener] { listener->onScanningDirectoryChangedWithDirectoryName("/Applications/Utilities"); }).join();
    EXPECT_EQ(vc->textLabel()->text(), "Scanning applications…");  // shown on the main queue
    platform::drainMainQueue();
    EXPECT_EQ(vc->textLabel()->text(), "/Applications/Utilities");
    // A report naming the trash directory brings back the generic text instead of the path.
    listener->onScanningDirectoryChangedWithDirectoryName(PathsGenerator::GetInstance().buildTrashDirectory());
    platform::drainMainQueue();
    EXPECT_EQ(vc->textLabel()->text(), "Scanning applications…");
    // Starting the dependency search switches the line to the service-files text.
    listener->onStartSearchingForDependencies();
    platform::drainMainQueue();
    EXPECT_EQ(vc->textLabel()->text(), "Scanning Service Files…");

    // A report already on its way when the view goes finds nobody; the
    // separator then holds no listener.
    listener->onScanningDirectoryChangedWithDirectoryName("/Late");
    // The view is destroyed before the pending report runs; draining then must not touch it.
    vc.reset();
    platform::drainMainQueue();
    // Once the test drops its own copy of the listener, the separator returns none.
    listener.reset();
    EXPECT_FALSE(separator->scanningDirectoryNameListener());
}

TEST_F(PanelStateViewsTest, TheScanResultsFrameHoldsTheSummary) {
    DependenciesScanResultsViewController vc;
    vc.updateContent();  // nothing loaded yet
    vc.setController(&owner);
    // One installed application, so the summary counts 1.
    add(apps(), "Safari", 1000);
    appear(vc.view());
    EXPECT_EQ(vc.titleLabel()->text(), "Overall Information");
    auto* summary = vc.scanResultsTableController();
    ASSERT_TRUE(summary);
    ASSERT_TRUE(summary->data());
    EXPECT_EQ(summary->data()->countOfApps, 1);
    EXPECT_EQ(summary->delegate(), &owner.list);
    EXPECT_EQ(summary->view()->parentWidget(), vc.scanResultsTableContainer());
    EXPECT_EQ(summary->view()->size(), QSize(500, 318));
    // The overlay is placed over the summary's background view.
    EXPECT_EQ(vc.scanResultViewForOverlay(), summary->background());

    add(apps(), "Mail", 1000);
    // updateContent reads the list again: two applications now.
    vc.updateContent();
    EXPECT_EQ(summary->data()->countOfApps, 2);
    // Turning the hand cursor off passes down to the summary's remains block.
    vc.setPointingHandCursorEnabled(false);
    EXPECT_FALSE(vc.pointingHandCursorEnabled());
    EXPECT_FALSE(summary->remainsSummary()->pointingHandCursorEnabled());
}

// The order that left the summary spinning: it was last updated while an
// extension size was still coming, the applications list then went quiet,
// and the size arrived last. The summary follows it all the same.
TEST_F(PanelStateViewsTest, TheSummaryFollowsTheLastExtensionSizeAfterTheListWentQuiet) {
    auto extensions = installExtensions();
    // A group not yet calculated at 4096 bytes, so the extensions block shows its spinner next to
    // that size.
    auto group = std::make_shared<FakeExtGroup>(3, 4096, false);
    extensions->visibleCount = 3;
    extensions->groups = {group};
    add(apps(), "Safari", 1000);
    DependenciesScanResultsViewController vc;
    vc.setController(&owner);
    appear(vc.view());
    auto* block = vc.scanResultsTableController()->extensionsSummary();
    EXPECT_FALSE(block->sizeProgressIndicator()->isHidden());
    EXPECT_EQ(block->sizeLabel()->text().toStdString(), convertToStringFromFileSize(4096));

    // The final size arrives and the totals notification is posted while the applications list
    // itself stays unchanged.
    group->size = 40960;
    group->calculated = true;
    AppNotification::CreateNotificationWithName(AppNotification::ExtensionsTotalsChangedNotificationName());
    // The notification alone updates the block: spinner hidden, new size shown.
    EXPECT_TRUE(block->sizeProgressIndicator()->isHidden());
    EXPECT_EQ(block->sizeLabel()->text().toStdString(), convertToStringFromFileSize(40960));
}

}  // namespace
