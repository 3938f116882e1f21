#include <gtest/gtest.h>

#include <QDir>
#include <QMouseEvent>
#include <QImage>
#include <QPixmap>

#include "FilesPanelTestSupport.h"
#include "catalogue/SupportedFileTypesGroup.h"
#include "foundation/ValueTracker.h"
#include "platform/LoginItems.h"
#include "platform/PropertyList.h"
#include "removal/SessionLoginItems.h"
#include "strings/AppDependenciesLocalizable.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/UMTickerScrollView.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"

namespace {

using Part = AppDependenciesCellDelegate::Part;

class FilesPanelCellsTest : public FilesPanelFixture {
protected:
    // A login item and the Dock icon of Alpha.
    // Both are listed by the Dock and the session, so they stay when shown.
    void addDockAndLoginItems() {
        using platform::PlistDict;
        using platform::PlistValue;
        PlistDict fileData{{"_CFURLStringType", PlistValue(int64_t(0))}, {"_CFURLString", PlistValue("/Applications/Alpha.app")}};
        PlistDict tile{{"tile-data", PlistValue(PlistDict{{"bundle-identifier", PlistValue("com.example.alpha")},
                                                           {"file-data", PlistValue(fileData)}})}};
        root.mkdir(root.home() + "/Library/Preferences");
        ASSERT_TRUE(platform::writePropertyList(root.home() + "/Library/Preferences/com.apple.dock.plist",
                                                PlistValue(PlistDict{{"persistent-apps", PlistValue(platform::PlistArray{PlistValue(tile)})}})));
        ASSERT_TRUE(platform::insertSessionLoginItem("/Applications/Alpha.app", std::string("Alpha")));
        std::optional<SessionLoginItemRecord> record;
        SessionLoginItems::sharedInstance().enumerateItems([&](const SessionLoginItemRecord& r) { record = r; });
        dock = AppDependencyDocIconItem::initWithPath("/Applications/Alpha.app");
        login = AppDependencyLoginItem::initWithPathWithLoginItemRecordAndName("/Applications/Alpha.app", record, "Alpha");
        alpha->getDependencies()->addDependencyItemToGroup(dock, APP_DEP_GROUP_DOCK_ICON);
        alpha->getDependencies()->addDependencyItemToGroup(login, APP_DEP_GROUP_LOGIN_ITEMS);
    }
    std::shared_ptr<AppDependencyItem> dock, login;
};

TEST_F(FilesPanelCellsTest, WhatEachKindOfRowShows) {
    addDockAndLoginItems();
    setSize(alphaOwn, 2'500'000);
    show(alpha);

    // A file: its folder as the path, its size, the reveal button under the pointer.
    const auto file = cells().itemContent(indexOf(alphaOwn));
    EXPECT_EQ(file.tickerText.toStdString(), "/Users/tester/Library/Caches");
    EXPECT_FALSE(file.sizeHidden);
    EXPECT_EQ(file.sizeText.toStdString(), "2.5 MB");
    EXPECT_EQ(file.openImage, "show_in_finder_arrow");
    EXPECT_TRUE(AppDependenceCellView::isOpenButtonShown(file, true));
    EXPECT_FALSE(AppDependenceCellView::isOpenButtonShown(file, false));

    // A login item: question images, no size, no path; a Dock icon never shows its button.
    const auto loginRow = cells().itemContent(indexOf(login));
    EXPECT_EQ(loginRow.openImage, "question_button");
    EXPECT_EQ(loginRow.openAlternateImage, "question_button_click");
    EXPECT_TRUE(loginRow.openToolTip.isEmpty());
    EXPECT_TRUE(loginRow.sizeHidden);
    EXPECT_TRUE(loginRow.tickerHidden);
    const auto dockRow = cells().itemContent(indexOf(dock));
    EXPECT_FALSE(AppDependenceCellView::isOpenButtonShown(dockRow, true));

    // Headers: no count for the executables, files and folders for the rest.
    const auto executables = alpha->getDependencies()->getGroupWithType(APP_DEP_GROUP_EXECUTABLES);
    EXPECT_TRUE(cells().headerContent(indexOf(executables)).info.isEmpty());
    // The caches hold two files, one of them still being measured: both count.
    const auto caches = alpha->getDependencies()->getGroupWithType(APP_DEP_GROUP_CACHES);
    ASSERT_TRUE(withRemains->isNeedCalculateSize());
    EXPECT_EQ(cells().headerContent(indexOf(caches)).info.toStdString(),
              AppDependenciesLocalizable::groupItemsSummaryForFilesCountFoldersCount(2, 0));
}

TEST_F(FilesPanelCellsTest, AGroupsQuestionButtonOpensItsExplanationAndStaysWhileItIsOpen) {
    show(alpha);
    const auto caches = alpha->getDependencies()->getGroupWithType(APP_DEP_GROUP_CACHES);
    cells().clickPart(indexOf(caches), Part::QuestionButton);
    ASSERT_TRUE(cells().popover());
    EXPECT_TRUE(cells().popover()->isVisible());
    cells().popover()->hide();
}

TEST_F(FilesPanelCellsTest, DocumentTypesReadAsNameAndBoldExtensionsAndOnlyRealOnesOfferASearch) {
    auto writer = application("Writer", {APP_DEP_GROUP_EXECUTABLES}, true);
    show(writer);
    const auto types = writer->getSupportedFileTypesGroup()->fileTypes();
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(AppDependenceExtCellView::taggedTextForFileType(*types[0]), "Text Document (<b>.txt, .rtf</b>)");
    const auto text = cells().extContent(indexOf(types[0]));
    EXPECT_EQ(text.text.utf8(), "Text Document (.txt, .rtf)");
    EXPECT_TRUE(AppDependenceExtCellView::isQuestionButtonShown(text, true));
    EXPECT_FALSE(AppDependenceExtCellView::isQuestionButtonShown(text, false));
    EXPECT_FALSE(AppDependenceExtCellView::isQuestionButtonShown(cells().extContent(indexOf(types[1])), true));
    // Outside text is data: markup in a type's name stays text.
    AppItemSupportedFileType odd({"x"}, std::nullopt, "<b>Bold</b> & Co");
    EXPECT_EQ(AppDependenceExtCellView::contentForFileType(odd).text.utf8(), "<b>Bold</b> & Co (.x)");
}

TEST_F(FilesPanelCellsTest, TheOpenButtonsMoveLeftOfTheWidestSizeAndNeverBack) {
    show(alpha);
    auto& cell = cells().itemCell();
    const auto tracker = AppDependenciesVC::sizeLabelMaxWidthTracker();
    const double start = cell.openButtonTrailingToSuperView();
    const double wider = start;  // a label as wide as the distance itself moves the buttons
    tracker->updateValue(wider);
    settle();
    const double moved = AppDependenceCellView::kOpenButtonTrailingToSizeLabel + wider +
                         AppDependenceCellView::kSizeLabelTrailingToSuperView;
    EXPECT_DOUBLE_EQ(cell.openButtonTrailingToSuperView(), moved);
    // The headers' and document types' question buttons and the nested rows follow.
    EXPECT_DOUBLE_EQ(cells().headerCell().questionButtonTrailingToSuperView(), moved);
    EXPECT_DOUBLE_EQ(cells().extCell().questionButtonTrailingToSuperView(), moved);
    EXPECT_DOUBLE_EQ(cells().treeItemCell().trailingToSuperView(), moved);
    const QRect row = outline().rectOfRow(indexOf(alphaOwn));
    EXPECT_EQ(cells().frameOfPart(indexOf(alphaOwn), Part::OpenButton).right(), row.right() - int(moved));

    // A narrower size later leaves them where they are.
    cell.onSizeLabelMaxWidthDidChange(1);
    tracker->updateValue(1);
    settle();
    EXPECT_DOUBLE_EQ(cell.openButtonTrailingToSuperView(), moved);

    // A panel made later starts in the same column.
    AppDependenciesVC later;
    later.view();
    settle();
    EXPECT_DOUBLE_EQ(later.cellDelegate()->treeItemCell().trailingToSuperView(), moved);
}

TEST_F(FilesPanelCellsTest, ClicksOnButtonsActWithoutSelectingTheRow) {
    show(alpha);
    const QModelIndex row = indexOf(alphaOwn);
    const QPoint box = cells().frameOfPart(row, Part::Checkbox).center();
    EXPECT_EQ(cells().partAt(row, box), Part::Checkbox);
    QMouseEvent press(QEvent::MouseButtonPress, box, outline().viewport()->mapToGlobal(box), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, box, outline().viewport()->mapToGlobal(box), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(outline().viewport(), &press);
    QApplication::sendEvent(outline().viewport(), &release);
    settle();
    EXPECT_TRUE(alphaOwn->isSelectedForRemove());
    EXPECT_EQ(panel->selectedRow(), -1);
}

TEST_F(FilesPanelCellsTest, TheLookAtTheSizeOfTheRightHandPanel) {
    addDockAndLoginItems();
    auto folder = folderItem("/Users/tester/Library/Application Support/Alpha", APP_DEP_GROUP_APPLICATION_SUPPORT, {});
    setInside(folder, {{"Settings.plist", false}, {"Shortcut", true}});
    give(alpha, folder);
    setSize(alphaOwn, 1'200'000);
    setSize(folder, 48'000'000);
    // Room for every kind of row: the executables group starts collapsed.
    auto executables = alpha->getDependencies()->getGroupWithType(APP_DEP_GROUP_EXECUTABLES);
    executables->setIsOutlineViewItemExpanded(false);
    show(alpha);
    outline().expandButtonPressed(indexOf(folder));
    panel->selectRowExclusively(panel->rowForItem(alphaOwn));
    outline().setMousePosition(outline().rectOfRow(indexOf(alphaOwn)).center());
    settle();
    EXPECT_EQ(outline().hoveredIndex(), indexOf(alphaOwn));
    // A reload under a resting pointer keeps the row hovered.
    panel->reloadContent();
    EXPECT_EQ(outline().hoveredIndex(), indexOf(alphaOwn));
    // The first drawing measures the sizes; the columns settle before the next.
    panel->view()->grab();
    settle();
    const QImage image = panel->view()->grab().toImage();
    ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
    image.save(QDir(BRISQO_GRAB_DIR).filePath("files-panel.png"));
    folder->setIsOutlineViewItemExpanded(false);
    executables->setIsOutlineViewItemExpanded(true);

    auto pixelAt = [&](const QModelIndex& index, int x) {
        const QRect r = outline().rectOfRow(index);
        const QPoint inPanel = outline().viewport()->mapTo(panel->view(), QPoint(x, r.top() + 2));
        return image.pixelColor(inPanel);
    };
    // A group header, the selected file row, a plain row.
    const auto caches = alpha->getDependencies()->getGroupWithType(APP_DEP_GROUP_CACHES);
    EXPECT_EQ(pixelAt(indexOf(caches), 3), dependenciesGroupCellColor().toQColor());
    EXPECT_EQ(pixelAt(indexOf(alphaOwn), 3), dependenciesSelectedCellColor().toQColor());
    EXPECT_EQ(pixelAt(indexOf(dock), 3), dependenciesCellColor().toQColor());
    // The entries inside the open folder are rows of their own.
    EXPECT_TRUE(model().index(1, 0, indexOf(folder)).isValid());
    EXPECT_TRUE(outline().isExpanded(indexOf(folder)));
}

// A file row's folder is cut at its head; under the pointer it becomes a
// scrolling label, so that the start of a long path can be read too.
TEST_F(FilesPanelCellsTest, TheHoveredFileRowsPathScrollsSoItsStartCanBeRead) {
    auto clock = std::make_shared<platform::ManualClock>();
    platform::setClock(clock);
    auto advance = [&](double seconds) {
        clock->advance(platform::Seconds(seconds));
        platform::drainMainQueue();
    };
    const std::string folder = std::string(kCaches) + "com.example.alpha.a-rather-long-folder-name/and-a-second-level" +
                               "/and-a-third-one-that-does-not-fit";
    auto deep = item(folder + "/settings.db");
    give(alpha, deep);
    show(alpha);
    UMTickerScrollView* ticker = cells().pathTicker();
    ASSERT_TRUE(ticker);
    EXPECT_TRUE(ticker->isHidden());

    outline().setMousePosition(outline().rectOfRow(indexOf(deep)).center());
    ASSERT_FALSE(ticker->isHidden());
    const auto content = cells().itemContent(indexOf(deep));
    EXPECT_EQ(ticker->textLabel()->text().toStdString(), folder);
    EXPECT_EQ(ticker->geometry(), cells().itemCell().frames(outline().rectOfRow(indexOf(deep)), content).ticker);
    EXPECT_FALSE(ticker->isScrolling());
    advance(0.6);
    EXPECT_TRUE(ticker->isScrolling());
    const float start = ticker->currentX();
    advance(0.5);
    EXPECT_NE(ticker->currentX(), start);

    // Over a group header there is no path: the label goes.
    const auto caches = alpha->getDependencies()->getGroupWithType(APP_DEP_GROUP_CACHES);
    outline().setMousePosition(outline().rectOfRow(indexOf(caches)).center());
    EXPECT_TRUE(ticker->isHidden());
    EXPECT_FALSE(ticker->isScrolling());
    outline().setMousePosition(std::nullopt);
    platform::setClock(nullptr);
    platform::drainMainQueue();
}

TEST_F(FilesPanelCellsTest, TheDocumentTypesLook) {
    auto writer = application("Writer", {APP_DEP_GROUP_EXECUTABLES, APP_DEP_GROUP_CACHES}, true);
    show(writer);
    const QImage image = panel->view()->grab().toImage();
    image.save(QDir(BRISQO_GRAB_DIR).filePath("files-panel-document-types.png"));
    const auto types = writer->getSupportedFileTypesGroup()->fileTypes();
    const QRect r = outline().rectOfRow(indexOf(types[0]));
    const QPoint inPanel = outline().viewport()->mapTo(panel->view(), QPoint(kWidth - 5, r.top() + 3));
    EXPECT_EQ(image.pixelColor(inPanel), QColor(234, 235, 241));
}

}  // namespace
