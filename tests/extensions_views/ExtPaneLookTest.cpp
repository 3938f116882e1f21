// The pane's look: the row colours checked by pixels, and pictures of the
// pane and of item cells on the sample Mac.
#include <QAction>
#include <QTest>
#include <gtest/gtest.h>

#include "ExtPaneTestSupport.h"
#include "extensions/views/ExtGroupLabel.h"
#include "extensions/views/ExtItemDependencyCellView.h"
#include "sample-tree/SampleTree.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/GroupLabelWithIconCell.h"
#include "ui-kit/ToggleSwitch.h"

namespace {

// Adds only a pixel reader to the pane fixture.
class ExtPaneLookTest : public ExtPaneFixture {
protected:
    QColor pixel(const QImage& image, int x, int y) const { return image.pixelColor(x, y); }
};

// Four user launch agents and one system agent, sorted by kind, with the second user row selected
// alone, then the viewport is grabbed.
TEST_F(ExtPaneLookTest, RowsShowBackgroundSelectionAndSeparatorColours) {
    auto g = group(ExtGroupTypeLaunchAgents);
    std::vector<std::shared_ptr<LaunchAgentExtItem>> user;
    for (const char* name : {"A1", "A2", "A3", "A4"}) user.push_back(item<LaunchAgentExtItem>(g, name));
    auto system = item<LaunchAgentExtItem>(g, "S1");
    // A system agent sorts into its own section, which makes user[3] the last row of the user
    // section.
    system->setIsSystem(true);
    pane->updateWithGroup(g);
    pane->setGroupSortType(ExtSortKind);
    pane->selectRowExclusively(rowOf(user[1]));
    // The viewport is grabbed rather than the window, so visualRect coordinates map straight onto
    // image pixels.
    const QImage image = pane->outlineView()->viewport()->grab().toImage();
    auto rect = [&](const std::shared_ptr<GenericExtItem>& shown) { return pane->outlineView()->visualRect(rowOf(shown)); };
    const QColor background = appsListCellColor().toQColor(), selection = dependenciesSelectedCellColor().toQColor(),
                 selectedBorder = appsListSelectedCellBordersColor().toQColor(),
                 sectionEnd = appsListTableHeaderTopSeparatorColor().toQColor(),
                 separator = appsListCellSeparatorColor().toQColor();
    // Left of the check box, nothing but the row look.
    EXPECT_EQ(pixel(image, 3, rect(user[0]).top() + 4), background);
    EXPECT_EQ(pixel(image, 3, rect(user[1]).top() + 4), selection);
    // A row's bottom line takes the selected border colour when it touches the selected row from
    // above or is the selected row itself.
    EXPECT_EQ(pixel(image, 3, rect(user[0]).bottom()), selectedBorder);  // the row before the selected one
    EXPECT_EQ(pixel(image, 3, rect(user[1]).bottom()), selectedBorder);  // the selected row
    EXPECT_EQ(pixel(image, 3, rect(user[2]).bottom()), separator);
    EXPECT_EQ(pixel(image, 3, rect(user[3]).bottom()), sectionEnd);  // the last row of its section
    // Item rows are 66 pixels high; file rows below them are 22.
    EXPECT_EQ(rect(user[0]).height(), 66);
    save(image, "extensions-pane-rows.png");
}

// Builds a sample machine tree under the temporary root for the current user; the ASSERT in SetUp
// stops the test if generation fails.
class SamplePaneTest : public ExtPaneLookTest {
protected:
    void SetUp() override {
        ExtPaneLookTest::SetUp();
        SampleTreeOptions options;
        options.userName = root.userName();
        std::string error;
        ASSERT_TRUE(generateSampleMac(root.physical(), options, &error)) << error;
    }
    std::shared_ptr<GenericExtGroup> scanned(ExtGroupType type) {
        // Unlike group(), which has no content path, this uses the manager's content path for the
        // type, so the refresh scans the sample tree.
        auto g = ExtManager::createGroupWithType(type, ExtManager::sharedManager().contentPathForType(type));
        bool done = false;
        // The completion only sets a flag; the main queue is pumped until it is set or the limit
        // of 30 passes.
        g->refreshWithCompletion([&] { done = true; });
        EXPECT_TRUE(platform::runMainQueueUntil([&] { return done; }, 30));
        platform::drainMainQueue();
        // Service files are measured after their item.
        EXPECT_TRUE(platform::runMainQueueUntil([&] {
            // Returns false while any dependency of any item still lacks its file size; a group
            // with no items passes at once.
            for (const auto& shown : g->items())
                for (size_t i = 0; i < shown->countOfDepItems(); ++i)
                    if (!shown->depItemAtIndex(i)->isFileSizeCalculated()) return false;
            return true;
        }, 30));
        EXPECT_TRUE(waitForSizes(g->items()));
        platform::drainMainQueue();
        return g;
    }
    // A row counts as a title when it starts with "# " (rfind at 0 is a prefix test); "# System
    // Daemons" becomes "System Daemons".
    std::vector<std::string> titles() const {
        std::vector<std::string> found;
        for (const auto& row : rows())
            if (row.rfind("# ", 0) == 0) found.push_back(row.substr(2));
        return found;
    }
    // Returns the first item passing the test in the group's order, or nullptr when none does.
    std::shared_ptr<GenericExtItem> find(const GenericExtGroup& g, const std::function<bool(const GenericExtItem&)>& test) {
        for (const auto& shown : g.items())
            if (test(*shown)) return shown;
        return nullptr;
    }
    QImage grabPane() {
        // Pending layout and paint events are handled first so the grab shows the current state.
        QCoreApplication::processEvents();
        return window->grab().toImage();
    }
};

// Each scanned agent must have a cell whose switch matches its enabled state and whose label shows
// its display name.
TEST_F(SamplePaneTest, LaunchAgentsByKindWithTheirSectionsAndSwitches) {
    auto agents = scanned(ExtGroupTypeLaunchAgents);
    pane->updateWithGroup(agents);
    pane->setGroupSortType(ExtSortKind);
    EXPECT_EQ(titles(), (std::vector<std::string>{"User Launch Agents", "Common Launch Agents", "System Daemons"}));
    for (const auto& shown : agents->items()) {
        SCOPED_TRACE(shown->displayName());
        // ASSERT inside the loop ends the test at the first item without a cell; the trace names
        // that item.
        ASSERT_NE(cellOf(shown), nullptr);
        ASSERT_NE(cellOf(shown)->enableButton(), nullptr);
        EXPECT_EQ(cellOf(shown)->enableButton()->isOn(), shown->isEnabled());
        EXPECT_EQ(cellOf(shown)->nameLabel()->text().toStdString(), shown->displayName());
    }
    save(grabPane(), "extensions-pane-launch-agents.png");
    save(cellOf(agents->items().front())->grab().toImage(), "extensions-cell-launch-agent.png");
}

// Checks sections by kind, their icon titles, expanding to file rows, the file row menu, and the
// name prefix when sorted by name.
TEST_F(SamplePaneTest, BrowserExtensionsByKindShowBrowserSectionsAndByNameTheBrowserInTheName) {
    auto browsers = scanned(ExtGroupTypeBrowserExtensions);
    ASSERT_FALSE(browsers->items().empty());
    pane->updateWithGroup(browsers);
    pane->setGroupSortType(ExtSortKind);
    const auto sections = titles();
    EXPECT_EQ(sections, (std::vector<std::string>{"Safari Extensions", "Google Chrome Extensions", "Firefox Extensions",
                                                  "Opera Extensions"}));
    int iconTitles = 0;
    // Only rows whose widget is a GroupLabelWithIconCell are counted, and each must have an image;
    // the count must equal the four sections.
    for (int row = 0; row < pane->outlineModel()->rowCount(); ++row) {
        auto* title = qobject_cast<GroupLabelWithIconCell*>(pane->outlineView()->indexWidget(pane->outlineModel()->index(row, 0)));
        if (!title) continue;
        ++iconTitles;
        EXPECT_FALSE(title->titleImage()->pixmap().isNull()) << title->titleLabel()->text().toStdString();
    }
    EXPECT_EQ(iconTitles, 4);
    auto notes = find(*browsers, [](const GenericExtItem& shown) { return shown.name() == "Page Notes"; });
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(cellOf(notes)->nameLabel()->text(), "Page Notes");
    save(grabPane(), "extensions-pane-browsers-by-kind.png");

    // The expand button shows the extension's files, each with its path.
    cellOf(notes)->expandButton()->click();
    // The row index is taken after the click; expanding adds one child row per dependency item.
    const QModelIndex notesRow = rowOf(notes);
    ASSERT_TRUE(pane->outlineView()->isExpanded(notesRow));
    EXPECT_EQ(cellOf(notes)->expandButton()->arrowType(), Qt::DownArrow);
    const int files = pane->outlineModel()->rowCount(notesRow);
    ASSERT_EQ(size_t(files), notes->countOfDepItems());
    const QModelIndex firstFile = pane->outlineModel()->index(0, 0, notesRow);
    auto* fileCell = qobject_cast<ExtItemDependencyCellView*>(pane->outlineView()->indexWidget(firstFile));
    ASSERT_NE(fileCell, nullptr);
    EXPECT_EQ(fileCell->tickerScrollView()->textLabel()->text().toStdString(), notes->depItemAtIndex(0)->path());
    // File rows are 22 pixels high, against 66 for item rows.
    EXPECT_EQ(pane->outlineView()->visualRect(firstFile).height(), 22);
    save(grabPane(), "extensions-pane-browsers-expanded.png");
    // A file row is chosen by a secondary click only; its menu reveals, informs and previews.
    pane->menuNeedsUpdate(firstFile);
    std::vector<std::string> entries;
    for (QAction* action : pane->contextMenu()->actions()) entries.push_back(action->text().toStdString());
    EXPECT_EQ(entries, (std::vector<std::string>{"Reveal in Finder", "Get Info", "Quick Look"}));
    pane->selectRowExclusively(firstFile);
    EXPECT_EQ(pane->pathForSelectedItem(), notes->depItemAtIndex(0)->path());
    // A second click on the same button collapses the row; rowOf is asked again for the check.
    cellOf(notes)->expandButton()->click();
    EXPECT_FALSE(pane->outlineView()->isExpanded(rowOf(notes)));

    // Sorting by name drops every section title and puts the browser's name before the
    // extension's.
    pane->setGroupSortType(ExtSortNameAToZ);
    EXPECT_TRUE(titles().empty());
    EXPECT_EQ(cellOf(notes)->nameLabel()->text(), "Google Chrome - Page Notes");
    save(grabPane(), "extensions-pane-browsers-by-name.png");
}

TEST_F(SamplePaneTest, ItemCellsOfPanesAndLoginItems) {
    auto panes = scanned(ExtGroupTypePreferencePanes);
    pane->updateWithGroup(panes);
    QCoreApplication::processEvents();
    // The preference pane's cell must show its show button.
    auto tuner = find(*panes, [](const GenericExtItem& shown) { return shown.name() == "Tuner"; });
    ASSERT_NE(tuner, nullptr);
    ASSERT_NE(cellOf(tuner), nullptr);
    EXPECT_FALSE(cellOf(tuner)->showButton()->isHidden());
    save(cellOf(tuner)->grab().toImage(), "extensions-cell-preference-pane.png");

    auto logins = scanned(ExtGroupTypeLoginItems);
    // The login items inside applications come from a walk of their own.
    EXPECT_TRUE(platform::runMainQueueUntil([&] {
        // Waits until the walk of applications has added a sandboxed login item, since the group's
        // own refresh can finish first.
        return find(*logins, [](const GenericExtItem& shown) { return shown.isSandboxedLoginItem(); }) != nullptr;
    }, 30));
    pane->updateWithGroup(logins);
    pane->setGroupSortType(ExtSortKind);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Application Login Items", "User Login Items"}));
    QCoreApplication::processEvents();
    // application is the first sandboxed login item and user the first other one; each cell's
    // buttons are checked.
    auto application = find(*logins, [](const GenericExtItem& shown) { return shown.isSandboxedLoginItem(); });
    auto user = find(*logins, [](const GenericExtItem& shown) { return !shown.isSandboxedLoginItem(); });
    ASSERT_NE(application, nullptr);
    ASSERT_NE(user, nullptr);
    EXPECT_FALSE(cellOf(application)->infoButton()->isHidden());
    ASSERT_NE(cellOf(application)->enableButton(), nullptr);
    EXPECT_FALSE(cellOf(user)->showButton()->isHidden());
    EXPECT_FALSE(cellOf(user)->checkBoxButton()->isHidden());
    save(cellOf(application)->grab().toImage(), "extensions-cell-application-login-item.png");
    save(cellOf(user)->grab().toImage(), "extensions-cell-user-login-item.png");
    save(grabPane(), "extensions-pane-login-items.png");
}

}  // namespace
