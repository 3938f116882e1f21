/*
 * Checks how AppListExtensionsCellView shows one extension group: count badges, labels, the busy
 * spinner, the info button and its popover, and the shared size-column width. It also checks how
 * the applications list builds the groups list, and takes a screenshot of a generated sample tree.
 * ExtListFixture supplies the groups (agents, savers, logins, plugins), a recording controller and
 * the addItem/select helpers. After each model change the tests drain the main queue before
 * checking the cell, so the cell's expected state is the one seen after queued work has run.
 */
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "ExtListTestSupport.h"
#include "extensions/views/AppListExtensionsCellView.h"
#include "extensions/views/AppListExtensionsVC.h"
#include "lists/ApplicationsVCListOwner.h"
#include "sample-tree/SampleTree.h"
#include "settings/DiskAccessRestoreManager.h"
#include "shell/MainContentParts.h"
#include "support/SourceTree.h"
#include "foundation/ValueTracker.h"
#include "platform/Text.h"
#include "strings/AppModelLocalizable.h"
#include "strings/ExtensionsLocalizable.h"
#include "ui-kit/ImageLibrary.h"
#include "ui-kit/PlainText.h"
#include "ui-kit/SpinningProgressIndicator.h"

namespace {

// Returns the library image's own size, so badge image views can be checked against the image they
// were given.
QSize imageNamedSize(const std::string& name) { return imageNamed(name).size(); }

class AppListExtensionsCellViewTest : public ExtListFixture {
protected:
    // The cell gets a 320-wide frame at its fixed row height and is bound to the group before it
    // is returned; the caller owns it.
    std::unique_ptr<AppListExtensionsCellView> makeCell(const std::shared_ptr<GenericExtGroup>& group) {
        auto cell = std::make_unique<AppListExtensionsCellView>();
        cell->resize(320, AppListExtensionsCellView::kHeight);
        cell->setGroup(group);
        return cell;
    }
};

}  // namespace

// Worked cases: 9 picks the one-digit images with text "9" and label x 1; 10 and 99 pick the
// two-digit images; 100 and 250 pick the three-digit images, cap the text at "99+" and move the
// label to x 2.
TEST_F(AppListExtensionsCellViewTest, BadgesPickTheirImageByDigitsAndShow99PlusOnePointFurtherRight) {
    auto cell = makeCell(savers);
    struct Case {
        int64_t count;
        std::string selectedImage;
        std::string newestImage;
        QString text;
        int labelX;
    };
    // One cell serves every case, so each showSelectedCounter/showNewestCounter call replaces the
    // previous count rather than adding to it.
    const std::vector<Case> cases = {
        {9, "ext_badge_selection_1digit", "ext_badge_1digit", "9", 1},
        {10, "ext_badge_selection_2digits", "ext_badge_2digits", "10", 1},
        {99, "ext_badge_selection_2digits", "ext_badge_2digits", "99", 1},
        {100, "ext_badge_selection_3digits", "ext_badge_3digits", "99+", 2},
        {250, "ext_badge_selection_3digits", "ext_badge_3digits", "99+", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        cell->showSelectedCounter(c.count);
        cell->showNewestCounter(c.count);
        EXPECT_EQ(cell->selectedBadgeImageName(), c.selectedImage);
        EXPECT_EQ(cell->newestBadgeImageName(), c.newestImage);
        // The selected and newest badges must follow the same rules, so both image/label pairs go
        // through the same checks.
        for (auto [image, label] : {std::pair{cell->selectedBadgeImage(), cell->selectedBadgeLabel()},
                                    std::pair{cell->newestBadgeImage(), cell->newestBadgeLabel()}}) {
            EXPECT_FALSE(image->isHidden());
            EXPECT_EQ(label->text(), c.text);
            // The label covers the image, moved right and (y up) one point down.
            EXPECT_EQ(label->geometry(), QRect(c.labelX, 1, image->width(), image->height()));
            // Chooses the expected image name by which badge is being checked, then compares
            // against that image's natural size.
            EXPECT_EQ(image->size(), imageNamedSize(image == cell->selectedBadgeImage() ? c.selectedImage
                                                                                        : c.newestImage));
        }
        // Any count of 1 or more keeps the group name constrained to end at the badges.
        EXPECT_TRUE(cell->groupNameTrailingToBadgeActive());
    }
    // After the loop the last count was 250, so the tooltips carry the full number even though the
    // label shows "99+".
    EXPECT_EQ(cell->selectedBadgeImage()->toolTip(), plainToolTip("250 item(s) of Zero KB selected for removal"));
    EXPECT_EQ(cell->newestBadgeImage()->toolTip(), plainToolTip("250 new item(s)"));

    // Below 1 both go, and so does the name's constraint to the badges.
    cell->showSelectedCounter(0);
    // Only the selected count is zero here, and the newest badge still shows, so the name stays
    // constrained to the badges.
    EXPECT_TRUE(cell->groupNameTrailingToBadgeActive());
    cell->showNewestCounter(0);
    EXPECT_TRUE(cell->selectedBadgeImage()->isHidden());
    EXPECT_TRUE(cell->newestBadgeLabel()->isHidden());
    // With both counts at zero no badge remains, so the constraint is switched off and the name
    // can use the freed width.
    EXPECT_FALSE(cell->groupNameTrailingToBadgeActive());
}

TEST_F(AppListExtensionsCellViewTest, ContentFollowsTheGroupAsItChanges) {
    auto cell = makeCell(agents);
    EXPECT_EQ(cell->nameLabel()->text(), "Launch Agents");
    EXPECT_EQ(cell->detailLabel()->text(), "0 item(s) / 0 enabled");
    EXPECT_EQ(cell->sizeLabel()->text(), "--");
    EXPECT_FALSE(cell->isBusy());
    // Every label uses plain text, so a group or item name is never read as rich text markup.
    for (QLabel* label : {cell->nameLabel(), cell->detailLabel(), cell->sizeLabel(), cell->selectedBadgeLabel()})
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(cell->busyIndicator()->toolTip(), plainToolTip("Searching..."));
    EXPECT_FALSE(cell->iconView()->pixmap().isNull());

    // A scan makes the group busy: the spinner replaces the size.
    agents->setIsScanning(true);
    // The scanning change reaches the cell only after the main queue is drained.
    platform::drainMainQueue();
    EXPECT_TRUE(cell->isBusy());
    EXPECT_TRUE(cell->busyIndicator()->isAnimating());
    EXPECT_TRUE(cell->sizeLabel()->isHidden());
    // Scanning is switched off before the item is added, so the later checks see the non-busy
    // layout with the size label back.
    agents->setIsScanning(false);

    // A 2000-byte item that is selected and newest should raise the detail text and both badges to
    // 1.
    auto item = addItem(agents, "one.plist", 2000);
    select(item);
    item->setIsNewest(true);
    platform::drainMainQueue();
    EXPECT_FALSE(cell->isBusy());
    EXPECT_FALSE(cell->sizeLabel()->isHidden());
    EXPECT_EQ(cell->detailLabel()->text(), "1 item(s) / 1 enabled");
    // The expected size text comes from the same platform formatter applied to the group's total,
    // not from a literal string.
    EXPECT_EQ(cell->sizeLabel()->text(), QString::fromStdString(platform::formatByteCount(agents->totalSize())));
    EXPECT_EQ(cell->selectedBadgeLabel()->text(), "1");
    EXPECT_EQ(cell->newestBadgeLabel()->text(), "1");

    // Other groups count items without the enabled ones.
    auto other = makeCell(savers);
    EXPECT_EQ(other->detailLabel()->text(), QString::fromStdString(ExtensionsLocalizable::groupItemsCount(0)));

    // Another group: the old one's changes no longer reach the cell.
    cell->setGroup(logins);
    EXPECT_EQ(cell->nameLabel()->text(), "Login Items");
    select(addItem(agents, "two.plist"));
    platform::drainMainQueue();
    EXPECT_TRUE(cell->selectedBadgeImage()->isHidden());
    EXPECT_EQ(cell->detailLabel()->text(), "0 item(s) / 0 enabled");
}

TEST_F(AppListExtensionsCellViewTest, ClickingTheNewBadgeHidesItAndMarksTheGroupSeen) {
    // The item is marked newest before the cell exists, so the badge is already shown when the
    // cell is built.
    auto item = addItem(savers, "new.saver");
    item->setIsNewest(true);
    auto cell = makeCell(savers);
    // The cell is shown so the synthesized mouse click is delivered to the badge.
    cell->show();
    ASSERT_FALSE(cell->newestBadgeImage()->isHidden());
    QTest::mouseClick(cell->newestBadgeImage(), Qt::LeftButton);
    EXPECT_TRUE(cell->newestBadgeImage()->isHidden());
    EXPECT_EQ(savers->countOfNewestItems(), 0);
    EXPECT_FALSE(item->isNewest());
}

TEST_F(AppListExtensionsCellViewTest, TheInfoButtonStaysWhileItsPopoverIsOpen) {
    auto cell = makeCell(agents);
    // The hover calls below are made directly, so the real pointer must not be over the cell.
    cell->move(400, 400);  // away from the pointer
    cell->show();
    EXPECT_TRUE(cell->infoButton()->isHidden());
    cell->mouseEntered();
    EXPECT_FALSE(cell->infoButton()->isHidden());
    cell->mouseExited();
    EXPECT_TRUE(cell->infoButton()->isHidden());

    cell->mouseEntered();
    cell->infoButton()->click();
    ASSERT_TRUE(cell->popoverWindow());
    EXPECT_TRUE(cell->popoverWindow()->isVisible());
    EXPECT_TRUE(cell->isPopoverShown());
    auto* message = cell->popoverWindow()->findChild<QLabel*>(QStringLiteral("messageField"));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_EQ(message->text().toStdString(),
              AppModelLocalizable::extensionsGroupDescriptionForTypeWithAppName(ExtGroupTypeLaunchAgents, "Brisqo"));
    // Leaving the cell while the popover is open keeps the button visible.
    cell->mouseExited();
    EXPECT_FALSE(cell->infoButton()->isHidden());

    // Closing the popover takes the button with it.
    cell->popoverWindow()->close();
    EXPECT_FALSE(cell->isPopoverShown());
    EXPECT_TRUE(cell->infoButton()->isHidden());
    // prepareForReuse drops the popover window, so a reused cell starts without one.
    cell->prepareForReuse();
    EXPECT_FALSE(cell->popoverWindow());
}

TEST_F(AppListExtensionsCellViewTest, BadgesOfEveryRowLineUpLeftOfTheWidestSizeText) {
    // The 1,500,000-byte item gives the agents cell the widest size text.
    addItem(agents, "big.plist", 1'500'000);
    auto narrow = makeCell(savers);
    auto wide = makeCell(agents);
    platform::drainMainQueue();
    // The width tracker is static and shared by all cells, so it holds the widest size text of any
    // row.
    const double widest = AppListExtensionsCellView::sizeLabelMaxWidthTracker()->currentValue();
    EXPECT_GE(widest, wide->sizeLabel()->width());
    for (auto* cell : {narrow.get(), wide.get()}) {
        // Both cells must have the same badge inset, at least the badge gap plus the widest size
        // text plus the trailing gap, so badges line up across rows of different size widths.
        EXPECT_GE(cell->badgeTrailingToCell(), AppListExtensionsCellView::kBadgeTrailingToSizeLabel + widest +
                                                   AppListExtensionsCellView::kSizeLabelTrailingToCell);
        EXPECT_EQ(cell->badgeTrailingToCell(), wide->badgeTrailingToCell());
    }
}

TEST_F(AppListExtensionsCellViewTest, TheApplicationsListMakesTheGroupsListWithTheMainControllerAndFocusesIt) {
    // The shared extensions manager is reset first so the created list does not reuse state left
    // by an earlier test.
    ExtManager::resetForTesting();
    // The factory is replaced so the applications list builds a list over the fixture's groups; it
    // is reset right after creation so later tests get the default factory.
    MainContentParts::shared().makeAppListExtensionsVC = [this](ApplicationsVCInterface* owner) -> QWidget* {
        return new AppListExtensionsVC(owner, groups);
    };
    ApplicationsVCListOwner owner(&controller);
    std::unique_ptr<QWidget> view(owner.createAppListExtensionsView());
    MainContentParts::resetForTesting();
    auto* list = qobject_cast<AppListExtensionsVC*>(view.get());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->controller(), &controller);
    // Building the list asks the controller to show its pane exactly once.
    EXPECT_EQ(controller.paneShown, 1);
    view->show();
    view->activateWindow();
    owner.makeAppListExtensionsTableFirstResponder();
    // After focus is requested, the list's focus proxy must be its table view.
    EXPECT_EQ(view->focusProxy(), list->tableView());
}

TEST_F(AppListExtensionsCellViewTest, GrabOfTheSampleMacsGroups) {
    SampleTreeOptions options;
    options.userName = root.userName();
    std::string error;
    // Writes a sample tree into the fixture's root for the fixture's user name; on failure the
    // error text is printed with the assertion.
    ASSERT_TRUE(generateSampleMac(root.physical(), options, &error)) << error;
    // The cached user-folder access value is updated after the tree exists and before the group
    // refresh starts.
    DiskAccessRestoreManager::GetInstance().updateIsUserFolderAccessibleCachedValue();
    auto& manager = ExtManager::sharedManager();
    bool refreshed = false;
    manager.refreshGroupsWithCompletion([&] { refreshed = true; });
    // Waits for the refresh completion, then for every group's total size, each wait with a limit
    // of 30, so the grab shows settled sizes.
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return refreshed; }, 30));
    ASSERT_TRUE(platform::runMainQueueUntil(
        [&] {
            for (const auto& group : manager.extGroups()->items())
                if (!group->totalSizeCalculated()) return false;
            return true;
        },
        30));
    // One selected and one new item show their badges.
    auto browsers = manager.extGroups()->findGroupWithTypeIncludeHidden(ExtGroupTypeBrowserExtensions, false);
    ASSERT_TRUE(browsers && browsers->countOfItems() > 0);
    // Selecting the first browser item and marking the last one newest makes both badge kinds
    // appear in the screenshot.
    select(browsers->items().front());
    browsers->items().back()->setIsNewest(true);
    platform::drainMainQueue();

    AppListExtensionsVC list(&controller);
    list.resize(320, 560);
    list.show();
    platform::drainMainQueue();
    QApplication::processEvents();
    const QImage image = list.grab().toImage();
    image.save(QStringLiteral(BRISQO_GRAB_DIR "/extension-groups-list.png"));
    // The grab is in device pixels, so the expected 320 by 560 size is scaled by the device pixel
    // ratio.
    ASSERT_EQ(image.size(), QSize(320, 560) * image.devicePixelRatio());
    // The list has one row per group plus the core row.
    EXPECT_EQ(list.model()->rowCount(), manager.extGroups()->count() + 1);
    // Something is drawn besides the background.
    int dark = 0;
    // Counts pixels with gray value below 160; more than 1000 of them means rows were actually
    // drawn over the background.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160) ++dark;
    EXPECT_GT(dark, 1000);
}
