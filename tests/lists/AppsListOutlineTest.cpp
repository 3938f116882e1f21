#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "ListsTestSupport.h"
#include "platform/Bundle.h"
#include "support/ProgramImages.h"
#include "lists/AppsListDataDisplayController.h"
#include "lists/AppsListItemDelegate.h"
#include "lists/AppsListOutlineModel.h"
#include "lists/AppsListOutlineView.h"
#include "lists/AppsListVC.h"
#include "lists/AppsListView.h"
#include "ui-kit/ColorExtra.h"

namespace {

class OutlineTest : public ListControllerFixture {
protected:
    AppsListOutlineView& outline() { return *vc->viewWithAppsList(); }
    AppsListOutlineModel& model() { return *vc->dataDisplayController()->model(); }
    QModelIndex indexOf(const std::shared_ptr<AppsListItem>& item) { return model().indexForItem(item.get()); }
    std::shared_ptr<AppsListItem> section(int type) { return vc->contentPresenter().sectionWithType(type); }
    void click(const QModelIndex& index) {
        outline().scrollTo(index);
        QTest::mouseClick(outline().viewport(), Qt::LeftButton, {}, outline().visualRect(index).center());
    }
};

TEST_F(OutlineTest, SectionRowsAreNeverSelected) {
    auto small = add(apps(), "Small", 1'000);
    auto big = add(apps(), "Big", 200'000'000);
    apps()->setDisplaySortType(0);
    load();
    ASSERT_TRUE(vc->contentPresenter().hasSections());
    const QModelIndex smallSection = indexOf(section(AppsListContentPresenter::kLess10MB));
    ASSERT_TRUE(smallSection.isValid());
    EXPECT_EQ(outline().visualRect(smallSection).height(), AppsListItemDelegate::kSectionRowHeight);
    EXPECT_EQ(outline().visualRect(indexOf(small)).height(), AppsListItemDelegate::kEntryRowHeight);

    click(indexOf(big));
    EXPECT_EQ(vc->getSelectedAppItem(), big);
    click(smallSection);  // a click on a section row changes nothing
    EXPECT_EQ(vc->getSelectedAppItem(), big);
    EXPECT_TRUE(outline().selectionModel()->isRowSelected(indexOf(big).row(), indexOf(big).parent()));

    // Keys step over the section row between the two entries.
    outline().setFocus();
    QTest::keyClick(&outline(), Qt::Key_Down);
    EXPECT_EQ(vc->getSelectedAppItem(), small);
    QTest::keyClick(&outline(), Qt::Key_Up);
    EXPECT_EQ(vc->getSelectedAppItem(), big);
    QTest::keyClick(&outline(), Qt::Key_Home);  // the first row is a section
    EXPECT_EQ(vc->getSelectedAppItem(), big);
    EXPECT_FALSE(outline().selectionModel()->isSelected(indexOf(section(AppsListContentPresenter::kLess1GB))));
}

TEST_F(OutlineTest, ExpansionLivesInTheNodesAndSurvivesARebuild) {
    auto suite = addGroup("Suite", {"One", "Two"});
    add(apps(), "Alone", 1);
    apps()->setDisplaySortType(2);
    load();
    ASSERT_TRUE(suite);
    EXPECT_TRUE(outline().isExpanded(indexOf(suite)));  // a group starts expanded
    outline().collapse(indexOf(suite));
    EXPECT_FALSE(suite->isExpanded());
    vc->updateSortingWithCurrentFilters();  // a new tree, a new model
    EXPECT_FALSE(outline().isExpanded(indexOf(suite)));
    outline().expand(indexOf(suite));
    EXPECT_TRUE(suite->isExpanded());
    vc->updateSortingWithCurrentFilters();
    EXPECT_TRUE(outline().isExpanded(indexOf(suite)));
    EXPECT_EQ(model().rowCount(indexOf(suite)), 2);

    // Sections keep theirs across presentations too; collapsed stays collapsed.
    apps()->setDisplaySortType(0);
    vc->updateSortingWithCurrentFilters();
    const auto small = section(AppsListContentPresenter::kLess10MB);
    ASSERT_TRUE(indexOf(small).isValid());
    EXPECT_TRUE(outline().isExpanded(indexOf(small)));
    EXPECT_TRUE(outline().isExpanded(indexOf(suite)));
    outline().collapse(indexOf(small));
    EXPECT_FALSE(small->isExpanded());
    vc->updateSortingWithCurrentFilters();
    EXPECT_FALSE(outline().isExpanded(indexOf(small)));
    outline().expand(indexOf(small));
    EXPECT_TRUE(small->isExpanded());
}

TEST_F(OutlineTest, WithSectionsTheRowsBelowThemMoveOneLevelLeft) {
    auto suite = addGroup("Suite", {"One", "Two"});
    apps()->setDisplaySortType(0);
    load();
    outline().expand(indexOf(suite));
    const int step = outline().indentationPerLevel();
    const int width = outline().columnWidth(0);
    ASSERT_EQ(outline().startIndentationLevel(), 1);
    struct Case {
        QModelIndex row;
        int level, outlineX, cellX;
    };
    const QModelIndex sectionRow = indexOf(section(AppsListContentPresenter::kLess10MB));
    const QModelIndex groupRow = indexOf(suite);
    const QModelIndex memberRow = model().index(0, 0, groupRow);
    const Case cases[] = {
        {sectionRow, 0, 0, step},       // the section row keeps its frames
        {groupRow, 1, 0, step},         // an entry inside a section lines up with top-level rows
        {memberRow, 2, step, 2 * step}, // a member is indented one level only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(outline().levelForRow(c.row), c.level);
        EXPECT_EQ(outline().frameOfOutlineCellAtRow(c.row).x(), c.outlineX);
        EXPECT_EQ(outline().frameOfOutlineCellAtRow(c.row).width(), step);
        const QRect cell = outline().frameOfCellAtColumnRow(0, c.row);
        EXPECT_EQ(cell.x(), c.cellX);
        EXPECT_EQ(cell.right() + 1, width);  // shifted cells are widened by the same step
    }

    apps()->setDisplaySortType(2);  // flat: nothing is shifted
    vc->updateSortingWithCurrentFilters();
    EXPECT_EQ(outline().startIndentationLevel(), 0);
    EXPECT_EQ(outline().frameOfCellAtColumnRow(0, indexOf(suite)).x(), step);
    EXPECT_EQ(outline().frameOfCellAtColumnRow(0, model().index(0, 0, indexOf(suite))).x(), 2 * step);
}

TEST_F(OutlineTest, TheListPaneDrawsAtItsSizeSectionedAndFlat) {
    add(apps(), "Safari", 250'000'000);
    add(apps(), "Mail", 12'000'000);
    add(apps(), "Notes");  // size not known yet: shown without one
    add(apps(), "Chess", 2'000);
    for (int sort : {0, 2}) {
        apps()->setDisplaySortType(sort);
        if (!vc) load();
        vc->updateSortingWithCurrentFilters();
        QApplication::processEvents();
        const QImage image = vc->view()->grab().toImage();
        ASSERT_EQ(image.size() / image.devicePixelRatio(), kPaneSize);
        image.save(QString::fromLatin1(BRISQO_GRAB_DIR) + (sort == 0 ? "/AppsListSectioned.png" : "/AppsListFlat.png"));
        // The pane's line 88 points below the top, in the separator colour.
        const double ratio = image.devicePixelRatio();
        EXPECT_EQ(image.pixelColor(int(5 * ratio), int(87.5 * ratio)).rgb(), bottomBarSeparatorColor().toQColor().rgb());
        // Rows were drawn: the first row of the outline is not the bare background.
        const QPoint firstRow = outline().mapTo(vc->view(), outline().viewport()->geometry().topLeft() + QPoint(2, 10));
        const QColor expected = (sort == 0 ? appsListGroupColor() : appsListCellColor()).toQColor();
        EXPECT_EQ(image.pixelColor(int(firstRow.x() * ratio), int(firstRow.y() * ratio)).rgb(), expected.rgb());
    }
}

// A remains entry shows the remains picture the program carries, not an
// empty space where an application's icon would be.
TEST_F(OutlineTest, ARemainsRowHasItsPicture) {
    useProgramBundleWithImages(root);
    auto entry = add(remains(), "com.oldvendor");
    load();
    auto* delegate = qobject_cast<AppsListItemDelegate*>(outline().itemDelegate());
    ASSERT_NE(delegate, nullptr);
    ASSERT_TRUE(entry->isLeftover());
    const QPixmap picture = delegate->iconPixmap(entry->getIcon(), 44);
    platform::Bundle::setMainBundleForTesting(nullptr);
    EXPECT_FALSE(picture.isNull());
}

TEST_F(OutlineTest, TheTreeWalksAndRowHelpers) {
    auto suite = addGroup("Suite", {"One", "Two"});
    auto alone = add(apps(), "Alone", 1);
    apps()->setDisplaySortType(2);
    load();
    auto* display = vc->dataDisplayController();
    int containers = 0;
    display->iterateAllAppsContainersWithBlock([&](const AppsContainerPtr&) { ++containers; });
    EXPECT_EQ(containers, 6);  // Alone, the group and its two members, and the members' own entries
    EXPECT_TRUE(display->applicationsListContainsItem(suite->childAtIndex(1).get()));  // collapsed, still walked
    EXPECT_TRUE(display->isAllDeselected());
    EXPECT_FALSE(display->isAllSelected());
    alone->dependenciesContainer()->setSelection(true);
    EXPECT_FALSE(display->isAllDeselected());

    EXPECT_FALSE(display->selectAndShowItemWithDependencyPath(""));
    // The group lists its members' bundles and comes first in the walk.
    EXPECT_TRUE(display->selectAndShowItemWithDependencyPath("/Applications/Suite/Two.app"));
    EXPECT_EQ(display->appItemAtRowIndex(display->selectedRowIndex()), suite);
    EXPECT_EQ(vc->getSelectedAppItem(), suite);

    // An empty tree.
    AppsListManager::resetForTesting();
    load();
    EXPECT_TRUE(vc->dataDisplayController()->isApplicationsListEmpty());
    EXPECT_TRUE(vc->dataDisplayController()->isAllSelected());
    EXPECT_TRUE(vc->dataDisplayController()->isAllDeselected());
}

}  // namespace
