#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTreeView>

#include "QtTestApp.h"
#include "RemoveDisplayTestSupport.h"
#include "RunModelTestSupport.h"
#include "review/RemoveDisplayFileItem.h"
#include "review/views/SelectedFilesCellDelegate.h"
#include "review/views/SelectedFilesDataDisplayController.h"
#include "strings/SelectedFilesLocalizable.h"

namespace {

using Type = RemoveDisplayAppItemRemoveType;
using RowKind = SelectedFilesDataDisplayController::RowKind;

class RecordingErrorWindows : public SelectedFilesErrorWindows {
public:
    void showHelpAtPosition(QPoint, const std::string& message) override { calls.push_back("help: " + message); }
    void showUnremovedFileHintAtPosition(QPoint position, const std::string& path) override {
        calls.push_back("hint: " + path);
        lastPosition = position;
    }
    std::vector<std::string> calls;
    QPoint lastPosition;
};

// A presentation that hands on the items it is given, with or without a name.
class FixedGroups : public SelectedFilesGroups {
public:
    void addItemsFrom(const RemoverDisplayInfo&) override {}
    void addTo(RemoveDisplayItemsContainer& container) const override {
        for (const auto& [name, items] : groups) {
            if (name) container.addFileGroupWithNameItems(name, items);
            else container.addFileGroupItems(items);
        }
    }
    std::vector<std::pair<std::optional<std::string>, std::vector<RemoveDisplayItemPtr>>> groups;
};

class SelectedFilesOutlineTest : public RunModelFixture, public SelectedFilesDataDisplayControllerDelegate {
protected:
    void SetUp() override {
        qtTestApp();
        RunModelFixture::SetUp();
        view = std::make_unique<QTreeView>();
        view->resize(560, 420);
        controller = new SelectedFilesDataDisplayController(view.get(), this, &windows);
        view->show();
    }
    void TearDown() override {
        view.reset();
        RunModelFixture::TearDown();
    }
    bool isRemovingProcessing() const override { return false; }
    std::shared_ptr<RemoverDisplayInfo> removerDisplayInfo() const override { return model; }

    RemoveDisplayItemPtr file(const std::string& path, std::optional<platform::Error> error = std::nullopt,
                              bool sized = true) {
        auto delegate = std::make_shared<FakeFileDelegate>(path, 2048, 1);
        delegate->sized = sized;
        auto item = RemoveDisplayFileItem::initWithDelegate(delegate);
        item->setRemoveError(std::move(error));
        return item;
    }
    std::vector<std::string> topRows() const {
        std::vector<std::string> rows;
        for (int i = 0; i < controller->rowCount(); ++i) {
            const QModelIndex at = controller->index(i, 0);
            const std::string text = at.data().toString().toStdString();
            rows.push_back(controller->kind(at) == RowKind::Group ? "[" + text + "]" : text);
        }
        return rows;
    }
    QImage grab(const char* name) {
        QApplication::processEvents();
        QImage image = view->viewport()->grab().toImage();
        image.save(QString::fromLatin1(BRISQO_GRAB_DIR) + "/" + name);
        return image;
    }
    QRect rectOf(const QModelIndex& at) const { return view->visualRect(at); }
    static QColor colorAt(const QImage& image, QPoint point) {
        return image.pixelColor(point * image.devicePixelRatio());
    }

    RecordingErrorWindows windows;
    std::unique_ptr<QTreeView> view;
    SelectedFilesDataDisplayController* controller = nullptr;
    std::shared_ptr<RemoverDisplayInfo> model;
};

TEST_F(SelectedFilesOutlineTest, ALoneApplicationOpensAndGroupsByKindShowOnlyTheirNonEmptyGroups) {
    auto alphaItem = appItem(alpha, {alphaOwn, shared}, Type::Uninstall);
    model = readyModel({alphaItem});
    SelectedFilesGroupsByType byType;
    controller->displayGroups(byType);
    controller->expandFirstItemIfOnlyOneVisible();
    ASSERT_EQ(topRows(), std::vector<std::string>{alphaItem->getCachedName()});
    EXPECT_TRUE(view->isExpanded(controller->index(0, 0)));
    EXPECT_EQ(controller->rowCount(controller->index(0, 0)), 2);
    EXPECT_EQ(controller->kind(controller->index(0, 0, controller->index(0, 0))), RowKind::AppDependency);
    EXPECT_EQ(controller->flags(controller->index(0, 0)) & Qt::ItemIsSelectable, Qt::NoItemFlags);

    // Two kinds: headers, the empty kinds left out, nothing opened.
    auto ext = file("/Library/Ext/One.appex");
    model = readyModel({alphaItem, RemoveDisplayFileItem::initWithDelegate(std::make_shared<FakeFileDelegate>("/Library/Ext/One.appex", 10)),
                        appItem(remains, {withRemains})});
    controller->displayGroups(byType);
    controller->expandFirstItemIfOnlyOneVisible();
    EXPECT_EQ(topRows(), (std::vector<std::string>{"[APPLICATIONS UNINSTALL]", alphaItem->getCachedName(), "[EXTENSIONS]",
                                                   "name of /Library/Ext/One.appex", "[REMAINS]",
                                                   remains->displayName()}));
    EXPECT_FALSE(view->isExpanded(controller->index(1, 0)));
    grab("ReviewOutlineByKind.png");
}

TEST_F(SelectedFilesOutlineTest, TheLineBeforeAGroupFollowsExpandingAndCollapsing) {
    auto alphaItem = appItem(alpha, {alphaOwn, shared}, Type::CleanUp);
    FixedGroups groups;
    groups.groups = {{"FIRST", {alphaItem}}, {"SECOND", {file("/Users/tester/a.txt")}}};
    model = readyModel({});
    controller->displayGroups(groups);
    const QModelIndex app = controller->index(1, 0);
    const QModelIndex lastChild = controller->index(1, 0, app);
    EXPECT_TRUE(controller->isNextItemGroupForIndex(app));

    auto lineColor = [&](const QModelIndex& at) {
        const QImage image = grab("ReviewOutlineLines.png");
        return colorAt(image, QPoint(rectOf(at).center().x(), rectOf(at).bottom()));
    };
    EXPECT_EQ(lineColor(app), SelectedFilesCellDelegate::bottomLineColor(true));
    view->expand(app);
    EXPECT_FALSE(controller->isNextItemGroupForIndex(app));
    EXPECT_TRUE(controller->isNextItemGroupForIndex(lastChild));
    EXPECT_EQ(lineColor(app), SelectedFilesCellDelegate::bottomLineColor(false));
    EXPECT_EQ(lineColor(lastChild), SelectedFilesCellDelegate::bottomLineColor(true));
    view->collapse(app);
    EXPECT_EQ(lineColor(app), SelectedFilesCellDelegate::bottomLineColor(true));
}

TEST_F(SelectedFilesOutlineTest, AnErrorButtonOpensTheWindowOfItsOwnRow) {
    const platform::Error denied{"test", 13, "denied", nullptr};
    const platform::Error kept{RemoverDisplayInfo::kErrorDomain, RemoverDisplayInfo::kHoldsKeptItemErrorCode,
                               "The folder holds an item you keep.", nullptr};
    auto alphaItem = appItem(alpha, {alphaOwn, shared}, Type::CleanUp);
    auto first = file("/Users/tester/Documents/first.txt", denied);
    auto second = file("/Users/tester/Documents/second.txt", denied);
    auto keeper = file("/Users/tester/Library/Keeper", kept);
    auto quiet = file("/Users/tester/quiet.txt");
    auto removed = file("/Users/tester/gone.txt");
    removed->setIsMarkedAsRemoved(true);
    FixedGroups groups;
    groups.groups = {{"NOT REMOVED", {alphaItem, first, second, keeper, quiet}}, {"REMOVED", {removed}}};
    model = readyModel({});
    controller->displayGroups(groups);
    view->expand(controller->index(1, 0));
    QApplication::processEvents();

    auto click = [&](int row) {
        const QRect status = SelectedFilesCellDelegate::statusButtonRect(rectOf(controller->index(row, 0)));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, status.center());
    };
    click(3);
    click(4);
    click(5);  // no error: nothing opens
    ASSERT_EQ(windows.calls, (std::vector<std::string>{"hint: /Users/tester/Documents/second.txt",
                                                       "help: The folder holds an item you keep."}));
    const QRect status = SelectedFilesCellDelegate::statusButtonRect(rectOf(controller->index(3, 0)));
    EXPECT_EQ(windows.calls.size(), 2u);
    click(3);
    EXPECT_EQ(windows.lastPosition, view->viewport()->mapToGlobal(status.bottomLeft()));

    // Removed rows are faded with the "ok" mark; error rows show theirs.
    const QImage image = grab("ReviewOutlineAfterErrors.png");
    const QColor ok = colorAt(image, SelectedFilesCellDelegate::statusButtonRect(rectOf(controller->index(7, 0))).center() + QPoint(0, -5));
    const QColor error = colorAt(image, SelectedFilesCellDelegate::statusButtonRect(rectOf(controller->index(3, 0))).center() + QPoint(-5, 0));
    EXPECT_GT(ok.green(), ok.red());
    EXPECT_GT(error.red(), error.green());

    // After the run the first file row not removed explains its error; only
    // that row counts, so an application row above it (which has no error)
    // opens nothing.
    windows.calls.clear();
    controller->tryToShowErrorHintAboveFirstErrorRow();
    EXPECT_TRUE(windows.calls.empty());
    groups.groups = {{"NOT REMOVED", {first, second}}, {"REMOVED", {removed}}};
    controller->displayGroups(groups);
    controller->tryToShowErrorHintAboveFirstErrorRow();
    EXPECT_EQ(windows.calls, std::vector<std::string>{"hint: /Users/tester/Documents/first.txt"});
}

TEST_F(SelectedFilesOutlineTest, RowsStillBeingSizedSpinAndAnUnknownKindIsNotShown) {
    FixedGroups groups;
    groups.groups = {{std::nullopt, {file("/Users/tester/big.iso", std::nullopt, false),
                                     std::make_shared<RemoveDisplayItem>(RemoveDisplayItemType::ApplicationFile)}}};
    model = readyModel({});
    controller->displayGroups(groups);
    EXPECT_EQ(topRows().size(), 1u);
    auto* delegate = qobject_cast<SelectedFilesCellDelegate*>(view->itemDelegate());
    ASSERT_TRUE(delegate);
    grab("ReviewOutlineSizing.png");
    EXPECT_TRUE(delegate->isSpinning());

    groups.groups = {{std::nullopt, {file("/Users/tester/big.iso")}}};
    controller->displayGroups(groups);
    grab("ReviewOutlineSized.png");
    QTest::qWait(150);
    EXPECT_FALSE(delegate->isSpinning());
}

}  // namespace
