/*
 * Tests the files panel's dependency outline. It covers the order of group, item and document-type
 * rows, where expansion state is kept, how a data change during a scan reloads, which entry's
 * files are measured first, and which notices the panel acts on. Rows are read through the
 * fixture's rows(), which indents each level by two spaces, and indexOf gives an item's model
 * index.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QSignalSpy>

#include "FilesPanelTestSupport.h"
#include "catalogue/SupportedFileTypesGroup.h"

namespace {

using Kind = AppDependenciesOutlineModel::Kind;

class FilesOutlineTest : public FilesPanelFixture {};

// Groups are passed as Preferences, Caches, Executables but listed as Executables, Caches,
// Preferences. The document types group follows them all, at row 6, with its two types at rows 7
// and 8.
TEST_F(FilesOutlineTest, GroupsInTypeOrderThenTheirItemsAndTheDocumentTypesLast) {
    auto app = application("Writer", {APP_DEP_GROUP_PREFERENCES, APP_DEP_GROUP_CACHES, APP_DEP_GROUP_EXECUTABLES}, true);
    show(app);
    const std::vector<std::string> expected = {
        "Executables",  "  Writer",
        "Caches",       "  com.example.Writer.8",
        "Preferences",  "  com.example.Writer.10",
        SupportedFileTypesGroup::localizedGroupName(), "  Text Document", "  Any File"};
    EXPECT_EQ(rows(), expected);
    // Every group row is a group; the document types have no check box.
    EXPECT_EQ(model().kindOf(panel->indexOfRow(0)), Kind::Group);
    EXPECT_EQ(model().kindOf(panel->indexOfRow(6)), Kind::FileTypesGroup);
    // A document type row has no CheckStateRole data at all, not merely an unchecked box.
    EXPECT_FALSE(panel->indexOfRow(7).data(Qt::CheckStateRole).isValid());

    // Without declared document types there is no such row.
    show(alpha);
    // Alpha declares no document types, so no row holds that group's name.
    for (const auto& row : rows()) EXPECT_EQ(row.find(SupportedFileTypesGroup::localizedGroupName()), std::string::npos);
}

TEST_F(FilesOutlineTest, GroupsStartOpenItemsClosedAndAnEmptyItemKeepsItsRowButHidesItsButton) {
    // A folder holding two files sits under Alpha's caches next to alphaOwn, whose row is checked
    // as the empty one.
    auto folder = folderItem("/Users/tester/Library/Application Support/Alpha", APP_DEP_GROUP_CACHES, {});
    setInside(folder, {{"a.db", false}, {"b.db", false}});
    give(alpha, folder);
    show(alpha);
    const QModelIndex folderRow = indexOf(folder);
    const QModelIndex emptyRow = indexOf(alphaOwn);
    ASSERT_TRUE(folderRow.isValid() && emptyRow.isValid());
    EXPECT_TRUE(outline().isExpanded(folderRow.parent()));
    EXPECT_FALSE(outline().isExpanded(folderRow));
    // The empty item still reports children to the model, yet its cell hides the expand button.
    EXPECT_TRUE(model().hasChildren(emptyRow));
    const auto empty = cells().itemContent(emptyRow);
    EXPECT_TRUE(empty.expandHidden);
    const auto full = cells().itemContent(folderRow);
    EXPECT_FALSE(full.expandHidden);
    EXPECT_TRUE(full.expandEnabled);
    EXPECT_FALSE(full.expandOn);

    // Its expand button opens it and the model remembers that.
    cells().clickPart(folderRow, AppDependenciesCellDelegate::Part::ExpandButton);
    // The click goes through the model, so the item's own flag is set as well as the view's state.
    EXPECT_TRUE(outline().isExpanded(folderRow));
    EXPECT_TRUE(folder->isOutlineViewItemExpanded());
    EXPECT_TRUE(cells().itemContent(folderRow).expandOn);
    EXPECT_EQ(model().rowCount(folderRow), 2);
    EXPECT_EQ(model().kindOf(model().index(0, 0, folderRow)), Kind::TreeItem);
    EXPECT_FALSE(model().hasChildren(model().index(0, 0, folderRow)));
    // The expansion flag lives on the item, so it is turned off again at the end.
    folder->setIsOutlineViewItemExpanded(false);
}

TEST_F(FilesOutlineTest, ExpansionLivesInTheObjectsAcrossReloadsEntriesAndArrowKeys) {
    show(alpha);
    auto caches = alpha->getDependencies()->getGroupWithType(APP_DEP_GROUP_CACHES);
    // Closing through the outline writes false into the group object.
    outline().setItemExpanded(indexOf(caches), false);
    EXPECT_FALSE(caches->isOutlineViewItemExpanded());

    // Kept across a data change, and after another entry and back.
    panel->onContainerDataChanged();
    EXPECT_FALSE(outline().isExpanded(indexOf(caches)));
    show(beta);
    show(alpha);
    EXPECT_FALSE(outline().isExpanded(indexOf(caches)));
    // A group left alone keeps its open state across the same reloads.
    EXPECT_TRUE(outline().isExpanded(indexOf(alpha->getDependencies()->getGroupWithType(APP_DEP_GROUP_PREFERENCES))));

    // Right and Left on the selected row go through the model too.
    panel->selectRowExclusively(panel->rowForItem(caches));
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(&outline(), &right);
    EXPECT_TRUE(caches->isOutlineViewItemExpanded());
    EXPECT_TRUE(outline().isExpanded(indexOf(caches)));
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(&outline(), &left);
    EXPECT_FALSE(caches->isOutlineViewItemExpanded());
    // Put back open for the rest of the test.
    caches->setIsOutlineViewItemExpanded(true);

    // A folder opened under one entry is open under the other that lists it.
    auto folder = folderItem("/Users/tester/Library/Application Support/Common", APP_DEP_GROUP_CACHES, {});
    setInside(folder, {{"x", false}});
    give(alpha, folder);
    give(beta, folder);
    show(alpha);
    // Opened once under Alpha. The flag sits on the shared folder object, so Beta shows it open,
    // with its file x two levels deep.
    outline().expandButtonPressed(indexOf(folder));
    show(beta);
    EXPECT_TRUE(outline().isExpanded(indexOf(folder)));
    const auto shown = rows();
    EXPECT_TRUE(std::find(shown.begin(), shown.end(), std::string("    x")) != shown.end());
    folder->setIsOutlineViewItemExpanded(false);
}

TEST_F(FilesOutlineTest, ADataChangeDuringAScanReloadsWithoutOpeningNewRows) {
    show(alpha);
    // During a scan, a reload keeps open rows open but leaves the newly appearing Logs group
    // closed.
    AppsListManager::GetInstance().setIsScanning(true);
    auto logs = item("/Users/tester/Library/Logs/com.example.alpha.log", APP_DEP_GROUP_LOGS);
    give(alpha, logs);
    panel->onContainerDataChanged();
    const auto logsGroup = alpha->getDependencies()->getGroupWithType(APP_DEP_GROUP_LOGS);
    ASSERT_TRUE(indexOf(logsGroup).isValid());
    EXPECT_FALSE(outline().isExpanded(indexOf(logsGroup)));
    // The groups that were open stay open.
    EXPECT_TRUE(outline().isExpanded(indexOf(alpha->getDependencies()->getGroupWithType(APP_DEP_GROUP_CACHES))));
    AppsListManager::GetInstance().setIsScanning(false);
    // Once scanning stops, the same notice opens the new group.
    panel->onContainerDataChanged();
    EXPECT_TRUE(outline().isExpanded(indexOf(logsGroup)));
}

TEST_F(FilesOutlineTest, TheEntryOnShowIsMeasuredFirst) {
    // Everything queued is dropped, then the whole list is queued in list order. Only showing Beta
    // can move its files ahead of Alpha's.
    SizeCalculation::GetInstance().cancelAllCalculations();
    SizeCalculation::GetInstance().calculateSizeOfAppsInList(AppsListManager::GetInstance().getList());
    show(beta);
    // Alpha comes first in the list and has more files than the four places
    // of the calculation; Beta's files still take their places first.
    beta->getDependencies()->iterateAllDependencyItemsWithBlock(
        [](const std::shared_ptr<AppDependencyItem>& file) { EXPECT_TRUE(file->isSizeCalculating()) << file->getPath(); });
}

TEST_F(FilesOutlineTest, ANoticeAboutAnotherEntryIsIgnoredAndRemovedFilesDrop) {
    show(alpha);
    QSignalSpy resets(&model(), &QAbstractItemModel::modelReset);
    // Both notices name Beta while Alpha is shown, so the model is not reset.
    panel->onAppItemDependenciesChanged(beta);
    panel->onListSelectionDidChange(beta->getDependencies());
    EXPECT_EQ(resets.count(), 0);

    // A file the user removed meanwhile leaves when the program becomes active.
    ASSERT_TRUE(indexOf(alphaOwn).isValid());
    // The file is removed from disk outside the panel. Only activation followed by a settle makes
    // its row go.
    ASSERT_TRUE(platform::removeItem(alphaOwn->getPath()).ok());
    panel->onAppDidBecomeActive();
    settle();
    EXPECT_FALSE(indexOf(alphaOwn).isValid());
}

}  // namespace
