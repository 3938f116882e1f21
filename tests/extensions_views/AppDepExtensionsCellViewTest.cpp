// The item cell: the enable switch and its spinner, the kinds' buttons, the
// show button's request, size polling, the "New" badge and reuse.
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include "ExtPaneTestSupport.h"
#include "extensions/LoginItemExtItem.h"
#include "extensions/PreferencePanesExtItem.h"
#include "platform/Clock.h"
#include "platform/LoginItems.h"
#include "platform/Workspace.h"
#include "settings/UserDefaultsSettings.h"
#include "ui-kit/ClassicButton.h"
#include "ui-kit/ClassicButtonClasses.h"
#include "ui-kit/CustomButtonClasses.h"
#include "ui-kit/PopoverWithMessage.h"
#include "ui-kit/SpinningProgressIndicator.h"
#include "ui-kit/ToggleSwitch.h"

namespace {

// Its helper makes a standalone cell as wide as the pane and binds it to an item through the
// pane's outline view, the same way the pane would.
class AppDepExtensionsCellViewTest : public ExtPaneFixture {
protected:
    // A cell of the pane's width showing the item.
    std::unique_ptr<AppDepExtensionsCellView> cellShowing(const std::shared_ptr<GenericExtItem>& shown) {
        auto cell = std::make_unique<AppDepExtensionsCellView>();
        cell->resize(kWidth, AppDepExtensionsCellView::kHeight);
        cell->setExtensionItemOfOutlineView(shown, pane->outlineView());
        return cell;
    }
};

// Runs the same checks on an enabled user agent and on an enabled system daemon. The switch sits
// 10 px in from the right and top and is 32 by 16, so with a pane width W its x is W − 42. The
// spinner's right edge, exclusive, ends 10 px short of the switch, and their centres differ by at
// most 1 px. The check box shows and the show button hides.
TEST_F(AppDepExtensionsCellViewTest, SwitchableLaunchAgentsAndDaemonsShowTheSwitchWithTheSpinnerBeside) {
    auto g = group(ExtGroupTypeLaunchAgents);
    for (bool daemon : {false, true}) {
        SCOPED_TRACE(daemon ? "system daemon" : "user agent");
        auto agent = item<LaunchAgentExtItem>(g, daemon ? "Daemon" : "Agent");
        agent->setIsSystem(daemon);
        agent->setIsDaemon(daemon);
        agent->setIsEnabled(true);
        auto cell = cellShowing(agent);
        auto* toggle = cell->enableButton();
        ASSERT_NE(toggle, nullptr);
        EXPECT_FALSE(toggle->isHidden());
        EXPECT_TRUE(toggle->isOn());
        EXPECT_EQ(toggle->geometry(), QRect(kWidth - 32 - 10, 10, 32, 16));
        EXPECT_EQ(toggle->toolTip(), "Click to disable this item");
        const QRect spinner = cell->progressIndicator()->geometry();
        // right() is inclusive in Qt, so adding 1 gives the spinner's exclusive edge before the 10
        // px gap.
        EXPECT_EQ(spinner.right() + 1 + 10, toggle->x());
        EXPECT_LE(std::abs(spinner.center().y() - toggle->geometry().center().y()), 1);
        EXPECT_EQ(cell->newestItemBadgeTrailing().constant, 51);
        EXPECT_EQ(cell->newestItemBadgePosY().constant, 40);
        EXPECT_FALSE(cell->checkBoxButton()->isHidden());
        EXPECT_TRUE(cell->showButton()->isHidden());
    }
}

// Compares two kinds of login item. An entry from the user's list that cannot be disabled gets the
// show button, no switch, and a badge moved up to 36. A sandboxed application item gets a switch
// and an info button, with its check box hidden and disabled. The info popover explains why it
// can't be deleted, with a no-break space inside the text.
TEST_F(AppDepExtensionsCellViewTest, LoginItemKindsShowTheirButtons) {
    auto logins = group(ExtGroupTypeLoginItems);
    auto user = LoginItemExtItem::initNonSandboxedLoginItemWithGroupEnableStateAndName(logins, true, "Notes.app");
    user->setCanBeDisabled(false);
    logins->addItem(user);
    auto app = item<LoginItemExtItem>(logins, "Sync Helper", 10, false);
    app->setIsSandboxedLoginItem(true);
    app->setIsEnabled(true);

    auto userCell = cellShowing(user);
    EXPECT_FALSE(userCell->showButton()->isHidden());
    EXPECT_TRUE(userCell->showButton()->isEnabled());
    EXPECT_EQ(userCell->showButton()->toolTip(), "Show where the system keeps it");
    EXPECT_FALSE(userCell->showIconImageView()->isHidden());
    EXPECT_FALSE(userCell->checkBoxButton()->isHidden());
    EXPECT_TRUE(userCell->infoButton()->isHidden());
    EXPECT_EQ(userCell->enableButton(), nullptr);
    EXPECT_EQ(userCell->newestItemBadgeTrailing().constant, 51);
    EXPECT_EQ(userCell->newestItemBadgePosY().constant, 36);

    auto appCell = cellShowing(app);
    EXPECT_TRUE(appCell->checkBoxButton()->isHidden());
    EXPECT_FALSE(appCell->checkBoxButton()->isEnabled());
    EXPECT_FALSE(appCell->infoButton()->isHidden());
    ASSERT_NE(appCell->enableButton(), nullptr);
    EXPECT_FALSE(appCell->enableButton()->isHidden());
    EXPECT_TRUE(appCell->showButton()->isHidden());
    appCell->infoButton()->click();
    ASSERT_NE(appCell->infoButtonPopover(), nullptr);
    EXPECT_EQ(appCell->infoButtonPopover()->messageField()->text().toStdString(),
              "This item cannot be deleted\u00A0separately because it is a part of the application.");
}

// The show buttons do something true here: a preference pane is shown in the
// file manager, a login item shows the session's login items list.
TEST_F(AppDepExtensionsCellViewTest, TheShowButtonsShowWhereTheSystemKeepsTheItem) {
    // Records each workspace request as "kind path" text and reports success. It is installed on
    // the shared workspace for this test only and removed before the check, so later tests see no
    // recorder.
    struct Recording : platform::WorkspaceOpener {
        std::vector<std::string> requests;
        platform::Result<void> openURL(const std::string& url) override { return record("url " + url); }
        platform::Result<void> openFile(const std::string& path) override { return record("open " + path); }
        platform::Result<void> revealFile(const std::string& path) override { return record("reveal " + path); }
        platform::Result<void> record(std::string request) {
            requests.push_back(std::move(request));
            return {};
        }
    };
    auto opener = std::make_shared<Recording>();
    platform::Workspace::sharedWorkspace().setOpenerForTesting(opener);
    auto panes = group(ExtGroupTypePreferencePanes);
    auto tuner = item<PreferencePanesExtItem>(panes, "Tuner");
    tuner->setCanBeDisabled(false);
    auto paneCell = cellShowing(tuner);
    ASSERT_FALSE(paneCell->showButton()->isHidden());
    paneCell->showButton()->click();
    // The application goes into the session list so that the login item's show button has a list
    // entry to point at.
    ASSERT_TRUE(platform::insertSessionLoginItem("/Applications/Notes.app").ok());
    auto logins = group(ExtGroupTypeLoginItems);
    auto user = LoginItemExtItem::initNonSandboxedLoginItemWithGroupEnableStateAndName(logins, true, "Notes.app");
    logins->addItem(user);
    auto loginCell = cellShowing(user);
    loginCell->showButton()->click();
    platform::Workspace::sharedWorkspace().setOpenerForTesting(nullptr);
    // The requests use physical paths, through root.phys. The pane reveals its executable, while
    // the login item reveals the session login items file rather than its application.
    EXPECT_EQ(opener->requests,
              (std::vector<std::string>{"reveal " + root.phys(*tuner->executablePath()),
                                        "reveal " + root.phys(platform::sessionLoginItemsFile())}));
    EXPECT_TRUE(paneCell->showButton()->isEnabled());
}

// A ManualClock replaces the platform clock, so the size timer fires only when the test advances
// time and drains the main queue. After 0.2 s there is no update. At 0.25 s the update index goes
// up by one. Once a size is set, the next tick shows the label and stops the spinner.
TEST_F(AppDepExtensionsCellViewTest, SizePollingRunsEveryQuarterSecondUntilTheCellShowsAnotherItem) {
    auto clock = std::make_shared<platform::ManualClock>();
    platform::setClock(clock);
    auto g = group(ExtGroupTypeLaunchAgents);
    auto measuring = std::make_shared<LaunchAgentExtItem>(g);
    measuring->setName("Measuring");
    g->addItem(measuring);
    auto cell = cellShowing(measuring);
    EXPECT_TRUE(cell->sizeLabel()->isHidden());
    EXPECT_TRUE(cell->sizeCalculationProgressIndicator()->isAnimating());
    const uint64_t first = cell->updateSizeLabelIndex();
    clock->advance(platform::Seconds(0.2));
    platform::drainMainQueue();
    EXPECT_EQ(cell->updateSizeLabelIndex(), first);
    clock->advance(platform::Seconds(0.05));
    platform::drainMainQueue();
    EXPECT_EQ(cell->updateSizeLabelIndex(), first + 1);
    measuring->setItemSize(2048);
    clock->advance(platform::Seconds(0.25));
    platform::drainMainQueue();
    EXPECT_FALSE(cell->sizeLabel()->isHidden());
    EXPECT_FALSE(cell->sizeCalculationProgressIndicator()->isAnimating());

    // Polling stops as soon as another item is shown.
    auto other = std::make_shared<LaunchAgentExtItem>(g);
    g->addItem(other);
    cell->setExtensionItemOfOutlineView(other, pane->outlineView());
    auto third = item<LaunchAgentExtItem>(g, "Measured");
    cell->setExtensionItemOfOutlineView(third, pane->outlineView());
    const uint64_t shown = cell->updateSizeLabelIndex();
    clock->advance(platform::Seconds(1.0));
    platform::drainMainQueue();
    EXPECT_EQ(cell->updateSizeLabelIndex(), shown);
    // The global clock is reset so that later tests run on the real one.
    platform::setClock(nullptr);
}

// A newest item shows the badge, and the name label is bound to it. Selecting the row alone clears
// isNewest on the item and hides the badge in the same cell.
TEST_F(AppDepExtensionsCellViewTest, SelectingARowHidesNewAndClearsTheMark) {
    auto g = group(ExtGroupTypeLaunchAgents);
    auto fresh = item<LaunchAgentExtItem>(g, "Fresh");
    fresh->setIsNewest(true);
    pane->updateWithGroup(g);
    ASSERT_FALSE(cellOf(fresh)->newestItemBadge()->isHidden());
    EXPECT_TRUE(cellOf(fresh)->nameLabelTrailingToNewestBadge().active);
    // The badge looks as in the applications list: a white title on a blue pill.
    const QImage badgeShot = cellOf(fresh)->newestItemBadge()->grab().toImage();
    // Samples 2 px in from the badge's left edge at half its height, which should land on the
    // pill's fill and not on its text.
    EXPECT_EQ(badgeShot.pixelColor(2, badgeShot.height() / 2), QColor(0, 122, 255));
    pane->selectRowExclusively(rowOf(fresh));
    EXPECT_FALSE(fresh->isNewest());
    EXPECT_TRUE(cellOf(fresh)->newestItemBadge()->isHidden());
}

TEST_F(AppDepExtensionsCellViewTest, AReusedCellHasNoSwitch) {
    auto g = group(ExtGroupTypeLaunchAgents);
    auto switchable = item<LaunchAgentExtItem>(g, "Switchable");
    auto fixed = item<LaunchAgentExtItem>(g, "Fixed");
    fixed->setCanBeDisabled(false);
    auto cell = cellShowing(switchable);
    ASSERT_NE(cell->enableButton(), nullptr);
    // prepareForReuse runs before rebinding, as the outline view would do. The next item cannot be
    // disabled, so the switch must be destroyed, not just hidden.
    cell->prepareForReuse();
    cell->setExtensionItemOfOutlineView(fixed, pane->outlineView());
    EXPECT_EQ(cell->enableButton(), nullptr);
    // With no switch the badge moves right, trailing 11 instead of 51, and sits at 35.
    EXPECT_EQ(cell->newestItemBadgeTrailing().constant, 11);
    EXPECT_EQ(cell->newestItemBadgePosY().constant, 35);
}

TEST_F(AppDepExtensionsCellViewTest, NamesFromOutsideShowAsWrittenAndAMissingPathIsABrokenItem) {
    auto g = group(ExtGroupTypeLaunchAgents);
    // The trailing false builds the item without a path, which the path line then shows as "Broken
    // item".
    auto marked = item<LaunchAgentExtItem>(g, "<b>Bold</b> & co", 10, false);
    auto cell = cellShowing(marked);
    // Plain text format keeps the tags and the ampersand in the name exactly as written.
    EXPECT_EQ(cell->nameLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(cell->nameLabel()->text(), "<b>Bold</b> & co");
    EXPECT_EQ(cell->pathTickerView()->textLabel()->text(), "Broken item");
}

}  // namespace

namespace {

// The open button shows only between mouseEntered and mouseExited. The agent reveals its
// executable, and the sandboxed helper reveals its main application. The broken item, which has no
// path, makes no request. The opener here is the fixture's recorder, cleared for each case.
TEST_F(AppDepExtensionsCellViewTest, TheRevealButtonShowsOnHoverAndRevealsTheItemsPlace) {
    auto agents = group(ExtGroupTypeLaunchAgents);
    auto agent = item<LaunchAgentExtItem>(agents, "Agent");
    auto broken = item<LaunchAgentExtItem>(agents, "Broken", 10, false);
    auto logins = group(ExtGroupTypeLoginItems);
    root.mkdir("/Applications/Sync.app/Contents");
    // The last argument adjusts the item while it is being made, before it is added to the group.
    auto app = item<LoginItemExtItem>(logins, "Sync Helper", 10, true, [](LoginItemExtItem& made) {
        made.setIsSandboxedLoginItem(true);
        made.setMainAppPath("/Applications/Sync.app");
    });
    struct Case {
        std::shared_ptr<GenericExtItem> shown;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {agent, {"reveal " + root.phys(*agent->executablePath())}},
        {app, {"reveal " + root.phys("/Applications/Sync.app")}},
        {broken, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown->name());
        opener->calls.clear();
        auto cell = cellShowing(c.shown);
        EXPECT_TRUE(cell->openButton()->isHidden());
        cell->mouseEntered();
        EXPECT_FALSE(cell->openButton()->isHidden());
        cell->openButton()->click();
        EXPECT_EQ(opener->calls, c.calls);
        cell->mouseExited();
        EXPECT_TRUE(cell->openButton()->isHidden());
    }
}

}  // namespace
