/*
 * Checks AppListExtensionsVC, the table of extension groups with a trailing core-groups row.
 * Covered: startup selection, the stored filter, out-of-range indexes, the core-groups
 * confirmation alert, the filter menu, the context menu, and reloads that lose the selected group.
 * The fixture starts with three user groups and exposes five once core groups are shown. Alerts go
 * through a scripted presenter: each queued answer pairs a return code with a suppression-box
 * state, and every shown alert is recorded. The tests therefore check both which alerts appeared
 * and how many. UserDefaultsSettings carries the filter type and the alert suppression between
 * steps, so several tests set it before building the list.
 */
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "ExtListTestSupport.h"
#include "extensions/views/AppListExtensionsCellView.h"
#include "extensions/views/AppListExtensionsVC.h"
#include "extensions/views/ShowCoreExtCellView.h"
#include "ui-kit/CustomButtonClasses.h"

namespace {

class AppListExtensionsVCTest : public ExtListFixture {
protected:
    // Builds the list over the fixture's controller and groups at 320 by 560; the constructor
    // alone triggers the startup selection the tests check.
    std::unique_ptr<AppListExtensionsVC> makeList() {
        auto vc = std::make_unique<AppListExtensionsVC>(&controller, groups);
        vc->resize(320, 560);
        return vc;
    }
    // Returns an empty string when the list has no core-groups cell.
    static QString coreTitle(const AppListExtensionsVC& vc) {
        return vc.coreGroupsCell() ? QString::fromStdString(vc.coreGroupsCell()->button()->title()) : QString();
    }
    // Hidden actions are left out, so a case's expected list names only what the user would see.
    static std::vector<QString> visibleEntries(const QMenu& menu) {
        std::vector<QString> titles;
        for (QAction* action : menu.actions())
            if (action->isVisible()) titles.push_back(action->text());
        return titles;
    }
    std::vector<std::shared_ptr<GenericExtGroup>> listedGroups(const AppListExtensionsVC& vc) const {
        std::vector<std::shared_ptr<GenericExtGroup>> listed;
        // Walks rows until cellAtRow returns null; the equality checks against groups->items()
        // show this stops at the core row.
        for (int row = 0; vc.cellAtRow(row); ++row) listed.push_back(vc.cellAtRow(row)->group());
        return listed;
    }
    // Answers are queued here before the action that shows an alert.
    ScriptedAlertPresenter& presenter() { return *alerts.presenter; }
};

}  // namespace

TEST_F(AppListExtensionsVCTest, StartUpShowsGroupZeroSelectedWithTheStoredFilterAndTheCoreRowLast) {
    auto vc = makeList();
    EXPECT_EQ(controller.paneShown, 1);
    ASSERT_FALSE(controller.shownGroups.empty());
    EXPECT_EQ(controller.shownGroups.back(), groups->groupAtIndex(0));
    EXPECT_EQ(vc->selectedRow(), 0);
    EXPECT_EQ(vc->model()->rowCount(), groups->count() + 1);
    EXPECT_EQ(listedGroups(*vc), groups->items());
    EXPECT_EQ(vc->filterButton()->title(), "User Extensions");
    EXPECT_EQ(coreTitle(*vc), "Show Core Extensions");

    // Only group rows can be selected.
    const int core = vc->model()->rowCount() - 1;
    EXPECT_TRUE(vc->tableViewShouldSelectRow(0));
    EXPECT_FALSE(vc->tableViewShouldSelectRow(core));
    EXPECT_FALSE(vc->model()->flags(vc->model()->index(core, 0)) & Qt::ItemIsSelectable);

    // The user's selection shows the row's group without selecting again.
    vc->tableView()->selectRow(2);
    EXPECT_EQ(controller.shownGroups.back(), groups->groupAtIndex(2));
    EXPECT_EQ(vc->selectedRow(), 2);
    const size_t shown = controller.shownGroups.size();

    // Neither the arrow key onto the core row nor a click on it or below the
    // rows takes the selection away from the group shown.
    vc->show();
    vc->tableView()->setFocus();
    // With three groups, Down from row 2 would land on the core row at 3, which must not take the
    // selection.
    QTest::keyClick(vc->tableView(), Qt::Key_Down);
    EXPECT_EQ(vc->selectedRow(), 2);
    const QRect coreRow = vc->tableView()->visualRect(vc->model()->index(core, 0));
    QTest::mouseClick(vc->tableView()->viewport(), Qt::LeftButton, {}, coreRow.center() + QPoint(100, 0));
    EXPECT_EQ(vc->selectedRow(), 2);
    // This click lands 40 points below the core row, in empty table space.
    QTest::mouseClick(vc->tableView()->viewport(), Qt::LeftButton, {}, QPoint(10, coreRow.bottom() + 40));
    EXPECT_EQ(vc->selectedRow(), 2);
    EXPECT_EQ(controller.shownGroups.size(), shown);
}

TEST_F(AppListExtensionsVCTest, AStoredAllExtensionsFilterIsAppliedAtStartUp) {
    // Stored filter type 1 is the "All Extensions" filter.
    UserDefaultsSettings::GetInstance().setExtItemsFilterType(1);
    auto vc = makeList();
    EXPECT_EQ(vc->filterType(), 1);
    EXPECT_EQ(vc->filterButton()->title(), "All Extensions");
    EXPECT_EQ(coreTitle(*vc), "Hide Core Extensions");
}

TEST_F(AppListExtensionsVCTest, WithoutGroupsOnlyTheCoreRowIsListedAndThePaneIsNotAsked) {
    // An empty group list with a new skip list leaves only the core row, no selection (-1) and no
    // pane request.
    groups = ExtGroups::initWithGroups({}, std::make_shared<ExtSkipList>());
    auto vc = makeList();
    EXPECT_EQ(vc->model()->rowCount(), 1);
    EXPECT_EQ(controller.paneShown, 0);
    EXPECT_TRUE(controller.shownGroups.empty());
    EXPECT_EQ(vc->selectedRow(), -1);
    ASSERT_TRUE(vc->coreGroupsCell());
}

TEST_F(AppListExtensionsVCTest, ShowingAGroupOutOfRangeShowsAndSelectsGroupZero) {
    auto vc = makeList();
    struct Case {
        int64_t index;
        bool changeSelection;
        int64_t shown;
        int selectedAfter;
    };
    // Cases: index 1 shows and selects group 1; index 2 without selection change shows group 2 but
    // leaves row 1 selected; 99 and -1 are out of range and fall back to group 0, which is shown
    // and selected.
    for (const Case& c : {Case{1, true, 1, 1}, Case{2, false, 2, 1}, Case{99, true, 0, 0}, Case{-1, true, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.changeSelection);
        vc->showGroupAtIndexWithChangeSelection(c.index, c.changeSelection);
        EXPECT_EQ(controller.shownGroups.back(), groups->groupAtIndex(c.shown));
        EXPECT_EQ(vc->selectedRow(), c.selectedAfter);
    }
}

TEST_F(AppListExtensionsVCTest, ShowingTheCoreGroupsAsksOnceTheUserTicksTheBoxAndTheFilterFollows) {
    auto vc = makeList();
    const auto userGroups = groups->items();
    ASSERT_EQ(userGroups.size(), 3u);

    // "No" leaves everything as it was.
    presenter().answers.push_back({kAlertAlternateReturn, true});
    vc->coreGroupsCell()->button()->click();
    ASSERT_EQ(presenter().shown.size(), 1u);
    const auto& alert = *presenter().shown[0].alert;
    EXPECT_EQ(alert.messageText, "Are you sure you want to show Core Extensions?");
    EXPECT_EQ(alert.informativeText, "Removing Core Extensions may harm your computer.");
    ASSERT_EQ(alert.buttons().size(), 2u);
    EXPECT_EQ(alert.buttons()[0].title, "Yes");
    EXPECT_EQ(alert.buttons()[1].title, "No");
    EXPECT_TRUE(alert.showsSuppressionButton);
    EXPECT_EQ(presenter().shown[0].window, vc->window());
    EXPECT_EQ(listedGroups(*vc), userGroups);
    EXPECT_EQ(vc->filterType(), 0);
    EXPECT_EQ(vc->filterButton()->title(), "User Extensions");
    EXPECT_FALSE(UserDefaultsSettings::GetInstance().dontShowCoreExtensionsAlertDialog());
    EXPECT_FALSE(UserDefaultsSettings::GetInstance().shownCoreExtensions());

    // "Yes" with the box ticked shows the core groups and the filter "All Extensions".
    vc->showGroupAtIndexWithChangeSelection(1, true);
    presenter().answers.push_back({kAlertDefaultReturn, true});
    vc->coreGroupsCell()->button()->click();
    ASSERT_EQ(presenter().shown.size(), 2u);
    EXPECT_EQ(groups->count(), 5);
    EXPECT_EQ(listedGroups(*vc), groups->items());
    EXPECT_EQ(vc->filterButton()->title(), "All Extensions");
    EXPECT_EQ(coreTitle(*vc), "Hide Core Extensions");
    EXPECT_EQ(UserDefaultsSettings::GetInstance().extItemsFilterType(), 1);
    // A "Yes" with the box ticked stores both the suppression flag and the shown state, so later
    // toggles skip the alert.
    EXPECT_TRUE(UserDefaultsSettings::GetInstance().dontShowCoreExtensionsAlertDialog());
    EXPECT_TRUE(UserDefaultsSettings::GetInstance().shownCoreExtensions());
    // The selected group stays selected at its new row.
    ASSERT_GE(vc->selectedRow(), 0);
    EXPECT_EQ(vc->cellAtRow(vc->selectedRow())->group(), userGroups[1]);

    // Later Hide and Show cycles, by the row's button or the filter menu, no longer ask.
    vc->buildFilterMenu();
    QAction* userEntry = vc->filterMenu()->actions().at(0);
    QAction* allEntry = vc->filterMenu()->actions().at(1);
    // Cycle 0 toggles through the core row's button, cycle 1 through the menu entries; both must
    // give the same results.
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        if (cycle == 0) vc->coreGroupsCell()->button()->click();
        else userEntry->trigger();
        EXPECT_EQ(listedGroups(*vc), userGroups);
        EXPECT_EQ(vc->filterButton()->title(), "User Extensions");
        EXPECT_EQ(coreTitle(*vc), "Show Core Extensions");
        EXPECT_FALSE(UserDefaultsSettings::GetInstance().shownCoreExtensions());
        EXPECT_EQ(UserDefaultsSettings::GetInstance().extItemsFilterType(), 0);

        if (cycle == 0) vc->coreGroupsCell()->button()->click();
        else allEntry->trigger();
        EXPECT_EQ(groups->count(), 5);
        EXPECT_EQ(vc->filterButton()->title(), "All Extensions");
        EXPECT_EQ(coreTitle(*vc), "Hide Core Extensions");
    }
    // Still two alerts: none of the later toggles asked again.
    EXPECT_EQ(presenter().shown.size(), 2u);
}

TEST_F(AppListExtensionsVCTest, YesWithoutTheBoxAsksAgainAfterTheCoreGroupsWereHidden) {
    auto vc = makeList();
    // "Yes" without the box shows the core groups but leaves the suppression flag unset.
    presenter().answers.push_back({kAlertDefaultReturn, false});
    vc->allExtMenuItemPressed();
    EXPECT_EQ(groups->count(), 5);
    EXPECT_FALSE(UserDefaultsSettings::GetInstance().dontShowCoreExtensionsAlertDialog());
    // Pressing "All" again while core groups already show brings no alert.
    vc->allExtMenuItemPressed();  // shown already: nothing to ask
    EXPECT_EQ(presenter().shown.size(), 1u);
    vc->userExtMenuItemPressed();
    // After hiding, the next "All" asks again; a "No" with no box state keeps the three user
    // groups.
    presenter().answers.push_back({kAlertAlternateReturn, std::nullopt});
    vc->allExtMenuItemPressed();
    EXPECT_EQ(presenter().shown.size(), 2u);
    EXPECT_EQ(groups->count(), 3);
}

TEST_F(AppListExtensionsVCTest, TheFilterMenuMarksTheCurrentFilterAndOpensBelowTheButton) {
    auto vc = makeList();
    vc->show();
    vc->filterButtonPressed();
    QMenu* menu = vc->filterMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), "Filter");
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "User Extensions");
    EXPECT_EQ(menu->actions()[1]->text(), "All Extensions");
    for (QAction* entry : menu->actions()) {
        EXPECT_TRUE(entry->shortcut().isEmpty());
        EXPECT_TRUE(entry->isEnabled());
    }
    EXPECT_TRUE(menu->actions()[0]->isChecked());
    EXPECT_FALSE(menu->actions()[1]->isChecked());
    const QPoint corner = vc->filterButton()->mapToGlobal(QPoint(0, vc->filterButton()->height()));
    // The menu opens at the button's bottom-left corner in global coordinates, moved 2 left and 5
    // down.
    EXPECT_EQ(vc->filterMenuPosition(), corner + QPoint(-2, 5));
    menu->close();

    // Built once; the mark follows the filter.
    UserDefaultsSettings::GetInstance().setDontShowCoreExtensionsAlertDialog(true);
    vc->allExtMenuItemPressed();
    vc->filterButtonPressed();
    // The same menu object is reused; only its check marks move to the new filter.
    EXPECT_EQ(vc->filterMenu(), menu);
    EXPECT_FALSE(menu->actions()[0]->isChecked());
    EXPECT_TRUE(menu->actions()[1]->isChecked());
    menu->close();
}

TEST_F(AppListExtensionsVCTest, TheContextMenuOffersWhatTheClickedGroupAllows) {
    // Agents: two selectable items, both selected; login items: one of two
    // selected; screen savers: empty.
    auto a1 = addItem(agents, "a1.plist");
    auto a2 = addItem(agents, "a2.plist");
    select(a1);
    select(a2);
    auto l1 = addItem(logins, "l1.app");
    addItem(logins, "l2.app");
    select(l1);
    auto vc = makeList();
    const int core = vc->model()->rowCount() - 1;
    const int agentsRow = int(*groups->indexOfGroup(agents));
    const int loginsRow = int(*groups->indexOfGroup(logins));
    const int saversRow = int(*groups->indexOfGroup(savers));

    struct Case {
        int row;
        std::vector<QString> entries;
    };
    // Worked cases: the core row and -1 give no entries; agents, with both items selected, offers
    // Deselect; logins, one of two selected, offers Select; the empty savers group offers nothing.
    const std::vector<Case> cases = {
        {core, {}},
        {-1, {}},
        {agentsRow, {"Deselect All Items", "Add All Items to Skip List"}},
        {loginsRow, {"Select All Items", "Add All Items to Skip List"}},
        {saversRow, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // menuWillOpen runs before menuNeedsUpdate, the order the right-click path below also goes
        // through.
        vc->menuWillOpen(c.row);
        vc->menuNeedsUpdate(c.row);
        EXPECT_EQ(visibleEntries(*vc->contextMenu()), c.entries);
    }

    // A right click opens the menu only where it has entries.
    vc->show();
    // A right click opens the menu on the logins row but not on the core row, whose menu has no
    // entries.
    for (auto [row, opens] : {std::pair{core, false}, std::pair{loginsRow, true}}) {
        SCOPED_TRACE(row);
        const QPoint at = vc->tableView()->visualRect(vc->model()->index(row, 0)).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, vc->tableView()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(vc->tableView()->viewport(), &click);
        EXPECT_EQ(vc->contextMenu()->isVisible(), opens);
        vc->contextMenu()->close();
    }

    // A right click on a group row shows that group and selects its row first.
    vc->menuWillOpen(loginsRow);
    EXPECT_EQ(controller.shownGroups.back(), logins);
    EXPECT_EQ(vc->selectedRow(), loginsRow);
    // Not all selected: the pane selects (and asks); all selected: deselect here.
    vc->menuNeedsUpdate(loginsRow);
    // Selecting everything is handed to the pane, so logins stays at one selected item here.
    vc->selectAllItemsMenuItem()->trigger();
    EXPECT_EQ(controller.pane.selectAllRequests, 1);
    EXPECT_EQ(logins->countOfSelectedItems(), 1);
    vc->menuWillOpen(agentsRow);
    vc->menuNeedsUpdate(agentsRow);
    // With all agents items selected the entry deselects them in the list itself, without a new
    // pane request.
    vc->selectAllItemsMenuItem()->trigger();
    EXPECT_EQ(agents->countOfSelectedItems(), 0);
    EXPECT_EQ(controller.pane.selectAllRequests, 1);
}

TEST_F(AppListExtensionsVCTest, AGroupWithoutSelectableItemsOffersOnlyTheSkipList) {
    // An item type that can never be selected, so the group offers only the skip-list entry.
    struct FixedItem : GenericExtItem {
        using GenericExtItem::GenericExtItem;
        bool isCanBeSelected() const override { return false; }
    };
    // The file is written first so the item has existing content at its path.
    root.write(home + "/Library/Items/fixed.plist", "data");
    auto fixed = GenericExtItem::initWithGroupEnableStateAndContentPath<FixedItem>(savers, true,
                                                                                  home + "/Library/Items/fixed.plist");
    savers->addItem(fixed);
    auto vc = makeList();
    const int row = int(*groups->indexOfGroup(savers));
    vc->menuWillOpen(row);
    vc->menuNeedsUpdate(row);
    EXPECT_EQ(visibleEntries(*vc->contextMenu()), std::vector<QString>{"Add All Items to Skip List"});
    // Adding all items to the skip list removes them from the group.
    vc->addAllToSkipListMenuItem()->trigger();
    EXPECT_EQ(savers->countOfItems(), 0);
}

TEST_F(AppListExtensionsVCTest, AReloadThatLosesTheSelectedGroupSelectsGroupZero) {
    // Suppression is set so switching to "All Extensions" shows no alert.
    UserDefaultsSettings::GetInstance().setDontShowCoreExtensionsAlertDialog(true);
    auto vc = makeList();
    vc->allExtMenuItemPressed();
    // Plugins is listed only under the "All Extensions" filter, so switching back to user groups
    // removes its row.
    const int pluginsRow = int(*groups->indexOfGroup(plugins));
    ASSERT_GT(pluginsRow, 0);
    vc->tableView()->selectRow(pluginsRow);
    EXPECT_EQ(controller.shownGroups.back(), plugins);

    vc->userExtMenuItemPressed();
    EXPECT_FALSE(groups->indexOfGroup(plugins));
    // Losing the selected group moves the selection to row 0 and shows group 0.
    EXPECT_EQ(vc->selectedRow(), 0);
    EXPECT_EQ(controller.shownGroups.back(), groups->groupAtIndex(0));
}
