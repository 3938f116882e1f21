// The extensions pane: sections by sort, the sort menu, the newest section,
// the selection confirmation, the keys, the context menu and the empty group.
#include <QAction>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "ExtPaneTestSupport.h"
#include "extensions/LoginItemExtItem.h"
#include "extensions/SelectionAccess.h"
#include "foundation/AppNotification.h"
#include "platform/PropertyList.h"
#include "platform/Root.h"
#include "ui-kit/ClassicButton.h"
#include "ui-kit/CustomButton.h"
#include "ui-kit/QuickLookController.h"
#include "ui-kit/ToggleSwitch.h"

namespace {

using Rows = std::vector<std::string>;

// Builds on ExtPaneFixture with an agent maker whose system and daemon flags decide the item's
// kind section, and a way to send keys to the outline.
class AppDepExtensionsVCTest : public ExtPaneFixture {
protected:
    // As the sort cases show, neither flag gives User Launch Agents, system alone gives Common
    // Launch Agents, and both give System Daemons. The size defaults to 1000 bytes.
    std::shared_ptr<LaunchAgentExtItem> agent(const std::shared_ptr<GenericExtGroup>& g, const std::string& name,
                                              bool system, bool daemon, uint64_t size = 1000) {
        auto made = item<LaunchAgentExtItem>(g, name, size);
        made->setIsSystem(system);
        made->setIsDaemon(daemon);
        return made;
    }
    // Sends a key press straight to the outline view and returns after it is handled. No key
    // release is sent.
    void pressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(pane->outlineView(), &press);
    }
};

// Each case uses a fresh group with the same three agents, and rows() marks section titles with "#
// ". The size sections split at 10^6 bytes: 999,999 falls in "From 1 KB to 1 MB" and 1,000,000 in
// "From 1 MB to 10 MB". Widgets use the same flags, but the first two sections have their own
// titles.
TEST_F(AppDepExtensionsVCTest, SortsGiveTheirSectionsInOrder) {
    struct Case {
        const char* label;
        ExtGroupType type;
        int32_t sort;
        Rows expected;
    };
    const std::vector<Case> cases = {
        {"agents by kind", ExtGroupTypeLaunchAgents, ExtSortKind,
         {"# User Launch Agents", "Alpha", "# Common Launch Agents", "Beta", "# System Daemons", "Gamma"}},
        {"size large to small", ExtGroupTypeLaunchAgents, ExtSortSizeLargeToSmall,
         {"# More than 1 GB", "Gamma", "# From 1 MB to 10 MB", "Beta", "# From 1 KB to 1 MB", "Alpha"}},
        {"size small to large", ExtGroupTypeLaunchAgents, ExtSortSizeSmallToLarge,
         {"# From 1 KB to 1 MB", "Alpha", "# From 1 MB to 10 MB", "Beta", "# More than 1 GB", "Gamma"}},
        {"name", ExtGroupTypeLaunchAgents, ExtSortNameZToA, {"Gamma", "Beta", "Alpha"}},
        {"selected", ExtGroupTypeLaunchAgents, ExtSortSelectedFirst,
         {"# Selected", "Beta", "# Not Selected", "Alpha", "Gamma"}},
        {"widgets by kind", ExtGroupTypeWidgets, ExtSortKind,
         {"# User Widgets", "Alpha", "# System Widgets", "Beta", "# System Daemons", "Gamma"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto g = group(c.type);
        // 999,999 bytes is the largest of the first size section, 1,000,000 the smallest of the second.
        agent(g, "Alpha", false, false, 999'999);
        auto beta = agent(g, "Beta", true, false, 1'000'000);
        agent(g, "Gamma", true, true, 2'000'000'000);
        // Beta is ticked through a SelectionAccess that has been allowed to change the selection,
        // so no confirmation alert is involved.
        SelectionAccess select(true, nullptr);
        select.allowToChangeSelection();
        beta->applySelectionStateWithAccess(select);
        pane->updateWithGroup(g);
        pane->setGroupSortType(c.sort);
        EXPECT_EQ(rows(), c.expected);
    }
}

// Without a daemon, the "System Daemons" title is left out completely.
TEST_F(AppDepExtensionsVCTest, KindSectionsLeaveOutEmptyOnes) {
    auto agents = group(ExtGroupTypeLaunchAgents);
    agent(agents, "Alpha", false, false);
    agent(agents, "Beta", true, false);
    pane->updateWithGroup(agents);
    pane->setGroupSortType(ExtSortKind);
    EXPECT_EQ(rows(), (Rows{"# User Launch Agents", "Alpha", "# Common Launch Agents", "Beta"}));
}

// filterNotEmptySections keeps two of the three sections. addItemsFromSectionsTo gets the
// unfiltered list, so the empty section still adds its title, and the unnamed one adds only its
// item.
TEST_F(AppDepExtensionsVCTest, SectionsWithoutNameOrItems) {
    auto g = group(ExtGroupTypeLaunchAgents);
    auto a = agent(g, "A", false, false);
    auto b = agent(g, "B", false, false);
    ItemsSection unnamed, empty("Empty"), named("Named");
    unnamed.add(a);
    named.add(b);
    const std::vector<ItemsSection> sections{unnamed, empty, named};
    const auto filled = ItemsSection::filterNotEmptySections(sections);
    ASSERT_EQ(filled.size(), 2u);
    std::vector<ExtPaneRow> rows;
    ItemsSection::addItemsFromSectionsTo(sections, rows);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(std::get<std::shared_ptr<GenericExtItem>>(rows[0]), a);  // no title for the unnamed section
    EXPECT_EQ(std::get<std::string>(rows[1]), "Empty");                 // an empty section still has its title
    EXPECT_EQ(std::get<std::string>(rows[2]), "Named");
    EXPECT_EQ(std::get<std::shared_ptr<GenericExtItem>>(rows[3]), b);
}

// The sort menu depends on the group. Login items lose both size entries. Widgets with a newest
// item gain "Newest" at the top and have no "State". The newest separator is visible only in that
// case.
TEST_F(AppDepExtensionsVCTest, SortMenuShowsTheEntriesOfTheGroup) {
    struct Case {
        const char* label;
        ExtGroupType type;
        bool newest;
        Rows shown;
    };
    const std::vector<Case> cases = {
        {"launch agents", ExtGroupTypeLaunchAgents, false,
         {"Size: Large to Small", "Size: Small to Large", "Name: A to Z", "Name: Z to A", "Selected", "State", "Kind"}},
        {"login items", ExtGroupTypeLoginItems, false, {"Name: A to Z", "Name: Z to A", "Selected", "State", "Kind"}},
        {"widgets with newest", ExtGroupTypeWidgets, true,
         {"Newest", "Size: Large to Small", "Size: Small to Large", "Name: A to Z", "Name: Z to A", "Selected", "Kind"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto g = group(c.type);
        auto one = item(g, "One");
        if (c.newest) one->setIsNewest(true);
        pane->updateWithGroup(g);
        pane->buildSortMenu();
        // Validation runs after building, so visibility and enabled state reflect the group just
        // shown.
        pane->validateSortMenu();
        Rows shown;
        for (QAction* action : pane->sortMenu()->actions())
            if (!action->isSeparator() && action->isVisible() && action->isEnabled()) shown.push_back(action->text().toStdString());
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(pane->sortNewestMenuItemSeparator()->isVisible(), c.newest);
        // The current sort is checked, alone.
        for (QAction* action : pane->sortMenu()->actions()) {
            if (action->isSeparator()) continue;
            // Each entry's data holds its sort number, so exactly one entry, the group's current
            // sort, is checked.
            EXPECT_EQ(action->isChecked(), action->data().toInt() == g->sortType());
        }
    }
    // An entry sorts the group and names the sort on the button.
    pane->sortMenuItemForSort(ExtSortNameAToZ)->trigger();
    EXPECT_EQ(pane->currentGroup()->sortType(), ExtSortNameAToZ);
    EXPECT_EQ(pane->sortButton()->title(), "Sort by Name\u00A0");
}

// After the item is shown in the newest section, clearing its flag and sorting again does not move
// it. The pane keeps it in wereNewest.
TEST_F(AppDepExtensionsVCTest, AnItemSeenAmongTheNewestStaysThere) {
    auto g = group(ExtGroupTypeLaunchAgents);
    auto fresh = agent(g, "Fresh", false, false);
    agent(g, "Old", false, false);
    fresh->setIsNewest(true);
    pane->updateWithGroup(g);
    pane->setGroupSortType(ExtSortNewest);
    EXPECT_EQ(rows(), (Rows{"# Newest Items", "Fresh", "# User Launch Agents", "Old"}));
    fresh->setIsNewest(false);
    pane->applySorting();
    EXPECT_EQ(rows(), (Rows{"# Newest Items", "Fresh", "# User Launch Agents", "Old"}));
    EXPECT_TRUE(pane->wereNewest().count(fresh));
}

TEST_F(AppDepExtensionsVCTest, TickingAnItemAsksAndNoLeavesItUnticked) {
    auto g = group(ExtGroupTypeLaunchAgents);
    auto a = agent(g, "Alpha", false, false);
    pane->updateWithGroup(g);
    // Each queued answer pairs the alert's return code with whether the suppression box was
    // ticked. The alternate return refuses the selection.
    alertPresenter().answers.push_back({kAlertAlternateReturn, false});
    cellOf(a)->checkBoxButton()->click();
    ASSERT_EQ(alertPresenter().shown.size(), 1u);
    EXPECT_EQ(alertPresenter().shown[0].alert->messageText, "Are you sure you want to remove the extension item?");
    // Its check box says what ticking it does.
    EXPECT_TRUE(alertPresenter().shown[0].alert->showsSuppressionButton);
    EXPECT_EQ(alertPresenter().shown[0].alert->suppressionButtonTitle, "Do not show this message again");
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(cellOf(a)->checkBoxButton()->state(), 0);

    // "Yes" with the box ticked selects, and later selections of extensions
    // in other groups no longer ask; browser extensions still do.
    alertPresenter().answers.push_back({kAlertDefaultReturn, true});
    cellOf(a)->checkBoxButton()->click();
    EXPECT_TRUE(a->isSelected());
    EXPECT_EQ(cellOf(a)->checkBoxButton()->state(), 1);
    auto widgets = group(ExtGroupTypeWidgets);
    auto w = item(widgets, "Clock");
    pane->updateWithGroup(widgets);
    cellOf(w)->checkBoxButton()->click();
    EXPECT_TRUE(w->isSelected());
    // The count stays at two, so the widget was ticked without an alert. Showing the browser
    // extensions confirmation directly still adds a third.
    EXPECT_EQ(alertPresenter().shown.size(), 2u);
    auto browsers = group(ExtGroupTypeBrowserExtensions);
    pane->updateWithGroup(browsers);
    pane->showExtensionsFromGroupSelectionConfirmAlertWithCompletion(browsers, [](std::shared_ptr<SelectionAccess>) {});
    EXPECT_EQ(alertPresenter().shown.size(), 3u);

    // Unticking never asks.
    pane->updateWithGroup(widgets);
    cellOf(w)->checkBoxButton()->click();
    EXPECT_FALSE(w->isSelected());
    // Unticking the widget adds no alert and clears its selection.
    EXPECT_EQ(alertPresenter().shown.size(), 3u);
}

// Each of the four routes, run on a fresh group, first meets a refusal and then an acceptance. The
// select-all button title shows whether anything is selected.
TEST_F(AppDepExtensionsVCTest, EveryWayOfSelectingAsksFirst) {
    struct Case {
        const char* label;
        std::function<void(const QModelIndex&)> select;
    };
    const std::vector<Case> cases = {
        {"Return", [this](const QModelIndex& row) {
             pane->selectRowExclusively(row);
             pressKey(Qt::Key_Return);
         }},
        {"context menu", [this](const QModelIndex& row) {
             pane->menuNeedsUpdate(row);
             pane->contextMenu()->actions().front()->trigger();
         }},
        {"Select All", [this](const QModelIndex&) { pane->doSelectAll(); }},
        {"select-all button", [this](const QModelIndex&) { pane->selectAllButton()->click(); }},
    };
    focusOutline();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto g = group(ExtGroupTypeLaunchAgents);
        auto a = agent(g, "Alpha", false, false);
        pane->updateWithGroup(g);
        // Each case shows a new group, so the outline gets the focus again before keys are sent.
        pane->outlineView()->setFocus();
        const size_t before = alertPresenter().shown.size();
        alertPresenter().answers.push_back({kAlertAlternateReturn, false});
        c.select(rowOf(a));
        EXPECT_EQ(alertPresenter().shown.size(), before + 1);
        EXPECT_FALSE(a->isSelected());
        EXPECT_EQ(pane->selectAllButton()->title(), "Select All");
        alertPresenter().answers.push_back({kAlertDefaultReturn, false});
        c.select(rowOf(a));
        EXPECT_TRUE(a->isSelected());
        EXPECT_EQ(pane->selectAllButton()->title(), "Deselect All");
    }
}

// Space does nothing on an item without a path. On an item with a path it loads that path into
// Quick Look and shows the panel, and a second Space hides it.
TEST_F(AppDepExtensionsVCTest, SpaceLooksAtAnItemWithAPathOnly) {
    auto g = group(ExtGroupTypeLaunchAgents);
    auto pathless = item<LaunchAgentExtItem>(g, "Pathless", 10, false);
    auto withPath = agent(g, "Alpha", false, false);
    pane->updateWithGroup(g);
    focusOutline();
    auto& quickLook = QuickLookController::sharedQuickLookController();
    quickLook.setFileItemsByPaths({});
    ASSERT_TRUE(rowOf(pathless).isValid());
    pane->selectRowExclusively(rowOf(pathless));
    pressKey(Qt::Key_Space);
    EXPECT_TRUE(quickLook.items().empty());
    pane->selectRowExclusively(rowOf(withPath));
    pressKey(Qt::Key_Space);
    ASSERT_EQ(quickLook.items().size(), 1u);
    EXPECT_EQ(quickLook.items()[0]->mfilePath(), *withPath->executablePath());
    ASSERT_TRUE(QuickLookPreviewPanel::sharedPreviewPanelExists());
    EXPECT_TRUE(QuickLookPreviewPanel::sharedPreviewPanel()->isVisible());
    pressKey(Qt::Key_Space);
    EXPECT_FALSE(QuickLookPreviewPanel::sharedPreviewPanel()->isVisible());

    // Minimised, the preview is out of the user's sight: Space brings it
    // back, titled with its item, with the focus, rather than closing it.
    auto* preview = QuickLookPreviewPanel::sharedPreviewPanel();
    pressKey(Qt::Key_Space);
    // The preview is reopened and must become the active window, with up to 10 seconds allowed,
    // before it is minimised.
    ASSERT_TRUE(QTest::qWaitForWindowActive(preview, 10000));
    preview->showMinimized();
    pressKey(Qt::Key_Space);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_FALSE(preview->isMinimized());
    EXPECT_TRUE(QTest::qWaitForWindowActive(preview, 10000));
    EXPECT_EQ(preview->windowTitle().toStdString(), platform::lastPathComponent(*withPath->executablePath()));
    preview->close();
}

TEST_F(AppDepExtensionsVCTest, CommandReturnSwitchesOnlyAnItemWithASwitch) {
    auto g = group(ExtGroupTypeLaunchAgents);
    auto fixed = agent(g, "Fixed", false, false);
    fixed->setCanBeDisabled(false);
    auto switchable = agent(g, "Switchable", false, false);
    pane->updateWithGroup(g);
    focusOutline();
    pane->selectRowExclusively(rowOf(fixed));
    // Qt reports the macOS Command key as ControlModifier, so this is Command-Return.
    pressKey(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(cellOf(fixed)->enableButton(), nullptr);
    EXPECT_FALSE(cellOf(fixed)->progressIndicator()->isAnimating());
    pane->menuNeedsUpdate(rowOf(fixed));
    // An item without a switch gets no "Disable" entry in the context menu either.
    for (QAction* action : pane->contextMenu()->actions())
        EXPECT_NE(action->text(), "Disable");

    // A job without a label is refused at once; the switch comes back.
    pane->selectRowExclusively(rowOf(switchable));
    pressKey(Qt::Key_Return, Qt::ControlModifier);
    auto* cell = cellOf(switchable);
    ASSERT_NE(cell->enableButton(), nullptr);
    // Waits up to 30 seconds for the switch to come back enabled. The agent has no job label, so
    // the item stays disabled.
    platform::runMainQueueUntil([&] { return cell->enableButton()->isEnabled(); }, 30);
    EXPECT_TRUE(cell->enableButton()->isEnabled());
    EXPECT_FALSE(cell->progressIndicator()->isAnimating());
    EXPECT_FALSE(switchable->isEnabled());
}

// The context menu follows the item. An enabled item with a path gets Disable, Reveal, Get Info,
// Quick Look, Look Up and the skip list entry, and its name is quoted in two entries. A pathless,
// disabled item gets only Select, Enable and Look Up. An invalid index shows nothing.
TEST_F(AppDepExtensionsVCTest, ContextMenuEntriesFollowTheItem) {
    auto g = group(ExtGroupTypeLaunchAgents);
    auto a = agent(g, "Alpha", false, false);
    a->setIsEnabled(true);
    auto pathless = item<LaunchAgentExtItem>(g, "Pathless", 10, false);
    pane->updateWithGroup(g);
    auto visibleEntries = [&](const QModelIndex& row) {
        pane->menuNeedsUpdate(row);
        Rows texts;
        for (QAction* action : pane->contextMenu()->actions())
            if (action->isVisible()) texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
        return texts;
    };
    EXPECT_EQ(visibleEntries(rowOf(a)), (Rows{"Select for Removal", "Disable", "-", "Reveal in Finder", "Get Info",
                                             "Quick Look", "Look Up \"Alpha\"", "-", "Add \"Alpha\" to Skip List"}));
    EXPECT_EQ(visibleEntries(rowOf(pathless)), (Rows{"Select for Removal", "Enable", "-", "Look Up \"Pathless\""}));
    EXPECT_EQ(visibleEntries(QModelIndex()), Rows{});
}

TEST_F(AppDepExtensionsVCTest, AnEmptyGroupShowsItsTextInTheMiddleAndNoSort) {
    // The program's text, as its bundle carries it.
    const std::string bundle = "/Applications/Brisqo Pro.app";
    // The main bundle is swapped for this written bundle, so the group's empty text comes from its
    // en.lproj strings file.
    root.write(bundle + "/Contents/Info.plist",
               platform::toXmlPropertyList(platform::PlistDict{{"CFBundleIdentifier", "com.example.brisqo"}}));
    root.write(bundle + "/Contents/Resources/en.lproj/AppModelLocalizable.strings",
               platform::toXmlPropertyList(platform::PlistDict{{"ExtGroupNoItems_ScreenSavers", "No screen savers found."}}));
    platform::Bundle::setMainBundleForTesting(platform::Bundle::bundleWithPath(bundle));
    auto g = group(ExtGroupTypeScreenSavers);
    pane->updateWithGroup(g);
    auto* empty = pane->noExtensionsView();
    ASSERT_TRUE(empty->isVisible());
    EXPECT_EQ(pane->noExtensionLabel()->text().toStdString(), "No screen savers found.");
    // The empty view is centred by whole pixels, using integer halves of the pane's free space.
    EXPECT_EQ(empty->x(), (kWidth - empty->width()) / 2);
    EXPECT_EQ(empty->y(), (kHeight - empty->height()) / 2);
    EXPECT_FALSE(pane->sortButton()->isEnabled());
    EXPECT_FALSE(pane->selectAllButton()->isEnabled());
    EXPECT_EQ(pane->selectAllCheckbox()->alphaValue(), 0.5);
    save(window->grab().toImage(), "extensions-pane-empty.png");

    // Adding an item hides the empty view and enables sorting without another call to
    // updateWithGroup.
    item(g, "Saver");
    EXPECT_FALSE(empty->isVisible());
    EXPECT_TRUE(pane->sortButton()->isEnabled());
}

// For a sandboxed helper, the selected path is its main application. hasSelectedExtensions stays
// false until the outline has the focus, even though a row is already selected.
TEST_F(AppDepExtensionsVCTest, TheSelectedPathIsOfferedToTheMenuWhileTheOutlineHasTheKeys) {
    auto logins = group(ExtGroupTypeLoginItems);
    auto app = item<LoginItemExtItem>(logins, "Sync Helper", 10, true, [](LoginItemExtItem& made) {
        made.setIsSandboxedLoginItem(true);
        made.setMainAppPath("/Applications/Sync.app");
    });
    pane->updateWithGroup(logins);
    pane->selectRowExclusively(rowOf(app));
    EXPECT_EQ(pane->pathForSelectedItem(), "/Applications/Sync.app");
    EXPECT_FALSE(pane->hasSelectedExtensions());
    focusOutline();
    EXPECT_TRUE(pane->hasSelectedExtensions());
}

}  // namespace

namespace {

TEST_F(AppDepExtensionsVCTest, RevealAndGetInfoFromTheMenuGoThroughTheWorkspaceWhileTheOutlineHasTheKeys) {
    auto g = group(ExtGroupTypeLaunchAgents);
    auto a = agent(g, "Alpha", false, false);
    pane->updateWithGroup(g);
    pane->selectRowExclusively(rowOf(a));
    // Before the outline has the focus, the reveal notification makes no workspace request.
    AppNotification::CreateRevealInFinderNotification();
    EXPECT_TRUE(opener->calls.empty());
    focusOutline();
    AppNotification::CreateRevealInFinderNotification();
    AppNotification::CreateGetInfoNotification();
    const std::string physical = root.phys(*a->executablePath());
    // Once the outline has the focus, reveal and info requests arrive in that order, each with the
    // item's physical path.
    EXPECT_EQ(opener->calls, (std::vector<std::string>{"reveal " + physical, "info " + physical}));
}

}  // namespace
