/*
 * Drives the outline of selected files: a QTreeView filled by SelectedFilesDataDisplayController,
 * whose cells SelectedFilesCellDelegate paints. The tests check its rows, expansion, status marks,
 * error hints, spinners, icons and the open button shown on hover. The fixture is the controller's
 * delegate and hands it whatever `model` a test last assigned. It also passes a recording
 * error-window object, so clicks on error buttons can be compared as strings. Each test sets
 * `model`, builds groups (the by-type grouping or FixedGroups), calls displayGroups, then reads
 * rows through the controller's model API or pixels from grabbed images. Tests that need real hint
 * windows build their own outline with the on-screen error windows and the shared hint controller.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <filesystem>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <QWheelEvent>

#include "QtTestApp.h"
#include "RemoveDisplayTestSupport.h"
#include "RunModelTestSupport.h"
#include "foundation/FileItemData.h"
#include "foundation/SimpleFileTree.h"
#include "platform/Bundle.h"
#include "platform/Workspace.h"
#include "review/RemoveDisplayAppDependencyItem.h"
#include "review/RemoveDisplayExtensionLoginItem.h"
#include "review/RemoveDisplayFileItem.h"
#include "review/views/SelectedFilesCellDelegate.h"
#include "review/views/SelectedFilesDataDisplayController.h"
#include "review/views/SelectedFilesErrorWindowsOnScreen.h"
#include "review/views/UnremovedFileHintWC.h"
#include "strings/SelectedFilesLocalizable.h"
#include "support/ProgramImages.h"
#include "support/SourceTree.h"

#include <QScreen>
#include <QWindow>

namespace {

using Type = RemoveDisplayAppItemRemoveType;
using RowKind = SelectedFilesDataDisplayController::RowKind;

// Turns each request for a window into a string in `calls`, so tests compare the order of help and
// hint openings. A hint's string carries the error message in parentheses when there is one, e.g.
// "hint: /a.txt (denied)".
class RecordingErrorWindows : public SelectedFilesErrorWindows {
public:
    void showHelpAtPosition(QPoint, const std::string& message) override { calls.push_back("help: " + message); }
    void showUnremovedFileHintAtMark(QWidget*, const MarkPosition& mark, const std::string& path,
                                     const std::optional<platform::Error>& error) override {
        calls.push_back("hint: " + path + (error ? " (" + error->message + ")" : std::string()));
        // The mark is called when the hint is asked for, so the stored position is where the row's
        // button lies at that moment; (-1, -1) stands for a mark that has no position.
        lastPosition = mark().position.value_or(QPoint(-1, -1));
    }
    std::vector<std::string> calls;
    QPoint lastPosition;
};

// Stands in for the workspace opener. Every request is logged as a short verb plus its argument
// and reported as succeeded, so nothing is opened.
class RecordingOpener final : public platform::WorkspaceOpener {
public:
    platform::Result<void> openURL(const std::string& url) override { return record("url " + url); }
    platform::Result<void> openFile(const std::string& path) override { return record("open " + path); }
    platform::Result<void> revealFile(const std::string& path) override { return record("reveal " + path); }
    platform::Result<void> openLoginItemsSettings() override { return record("login items settings"); }
    platform::Result<void> record(std::string call) {
        calls.push_back(std::move(call));
        return {};
    }
    std::vector<std::string> calls;
};

// A presentation that hands on the items it is given, with or without a name.
class FixedGroups : public SelectedFilesGroups {
public:
    // Ignores the display info, so the rows come only from `groups`; that is why tests using this
    // class pass an empty ready model.
    void addItemsFrom(const RemoverDisplayInfo&) override {}
    void addTo(RemoveDisplayItemsContainer& container) const override {
        for (const auto& [name, items] : groups) {
            // A named entry gets a group header row; an unnamed one adds its items at the top
            // level without a header.
            if (name) container.addFileGroupWithNameItems(name, items);
            else container.addFileGroupItems(items);
        }
    }
    // One pair per group, in display order; an empty optional name means the group has no header.
    std::vector<std::pair<std::optional<std::string>, std::vector<RemoveDisplayItemPtr>>> groups;
};

// The fixture is the controller's delegate: it reports no removal in progress and hands out
// `model`, so a test must assign `model` before calling displayGroups.
class SelectedFilesOutlineTest : public RunModelFixture, public SelectedFilesDataDisplayControllerDelegate {
protected:
    void SetUp() override {
        // The Qt application must exist before the base fixture and any widget are built.
        qtTestApp();
        RunModelFixture::SetUp();
        view = std::make_unique<QTreeView>();
        view->resize(560, 420);
        // The controller gets the view, this fixture as delegate and the recording windows; the
        // fixture keeps only a raw pointer and never deletes it.
        controller = new SelectedFilesDataDisplayController(view.get(), this, &windows);
        view->show();
    }
    void TearDown() override {
        // The view goes first, while the hooks and the base fixture's state it may still reach are
        // in place. The opener and bundle hooks are then cleared, so a later test sees neither.
        view.reset();
        platform::Workspace::sharedWorkspace().setOpenerForTesting(nullptr);
        platform::Bundle::setMainBundleForTesting(nullptr);
        RunModelFixture::TearDown();
    }
    bool isRemovingProcessing() const override { return false; }
    std::shared_ptr<RemoverDisplayInfo> removerDisplayInfo() const override { return model; }

    // Builds a file row item over a fake delegate; its rows read "name of <path>", as the tests
    // expect. With `sized` false the item is still being sized, which makes its row spin; an error
    // makes it a failed row.
    RemoveDisplayItemPtr file(const std::string& path, std::optional<platform::Error> error = std::nullopt,
                              bool sized = true) {
        auto delegate = std::make_shared<FakeFileDelegate>(path, 2048, 1);
        delegate->sized = sized;
        auto item = RemoveDisplayFileItem::initWithDelegate(delegate);
        item->setRemoveError(std::move(error));
        return item;
    }
    // Reads only the top level of the controller's model and brackets group headers, e.g.
    // {"[EXTENSIONS]", "name of /Library/Ext/One.appex"}; children of open rows are not listed.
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
        // Pending layout and paint events are handled first, so the picture shows the state the
        // test just set. The saved file is for looking at; the returned image is for pixel checks.
        QApplication::processEvents();
        QImage image = view->viewport()->grab().toImage();
        image.save(QString::fromLatin1(BRISQO_GRAB_DIR) + "/" + name);
        return image;
    }
    QRect rectOf(const QModelIndex& at) const { return view->visualRect(at); }
    // Null if the view's item delegate is not a SelectedFilesCellDelegate; callers dereference it
    // directly.
    SelectedFilesCellDelegate* cells() const { return qobject_cast<SelectedFilesCellDelegate*>(view->itemDelegate()); }
    // The pointer moves to a point of the outline, or leaves it.
    void hover(std::optional<QPoint> point) {
        // A move with no button pressed is what the cell delegate tracks for hover; a Leave event
        // stands for the pointer leaving the outline.
        if (point) {
            QMouseEvent move(QEvent::MouseMove, *point, view->viewport()->mapToGlobal(*point), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &move);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(view->viewport(), &leave);
        }
    }
    static QColor colorAt(const QImage& image, QPoint point) {
        // Grabbed images are in device pixels, so the logical point is scaled: at a ratio of 2,
        // (10, 5) reads pixel (20, 10).
        return image.pixelColor(point * image.devicePixelRatio());
    }

    // Declared before `view`, so it is destroyed after the outline and the controller that points
    // at it.
    RecordingErrorWindows windows;
    std::unique_ptr<QTreeView> view;
    SelectedFilesDataDisplayController* controller = nullptr;
    std::shared_ptr<RemoverDisplayInfo> model;
};

// With one application and the by-type grouping, the lone row stands without a header.
// expandFirstItemIfOnlyOneVisible opens it onto its two rows, the first an application dependency,
// and the application row itself cannot be selected.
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
    // The model gets an application, an extension file of size 10 and the remains application, one
    // for each kind shown below.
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

// A row's bottom line takes the separator colour given by bottomLineColor(true) when the next
// visible row is a group header, and that follows the application row's expansion.
TEST_F(SelectedFilesOutlineTest, TheLineBeforeAGroupFollowsExpandingAndCollapsing) {
    auto alphaItem = appItem(alpha, {alphaOwn, shared}, Type::CleanUp);
    FixedGroups groups;
    groups.groups = {{"FIRST", {alphaItem}}, {"SECOND", {file("/Users/tester/a.txt")}}};
    model = readyModel({});
    controller->displayGroups(groups);
    // Row 0 is the FIRST header, so row 1 is the application; its second child is the last row
    // inside it when it is open.
    const QModelIndex app = controller->index(1, 0);
    const QModelIndex lastChild = controller->index(1, 0, app);
    // Collapsed, the application's next visible row is the SECOND header.
    EXPECT_TRUE(controller->isNextItemGroupForIndex(app));

    // Samples the row's bottom edge at the middle of its width, where the separator is drawn.
    auto lineColor = [&](const QModelIndex& at) {
        const QImage image = grab("ReviewOutlineLines.png");
        return colorAt(image, QPoint(rectOf(at).center().x(), rectOf(at).bottom()));
    };
    EXPECT_EQ(lineColor(app), SelectedFilesCellDelegate::bottomLineColor(true));
    // Once open, the application's next visible row is its first child, so the separator colour
    // moves to the last child, whose next row is the SECOND header.
    view->expand(app);
    EXPECT_FALSE(controller->isNextItemGroupForIndex(app));
    EXPECT_TRUE(controller->isNextItemGroupForIndex(lastChild));
    EXPECT_EQ(lineColor(app), SelectedFilesCellDelegate::bottomLineColor(false));
    EXPECT_EQ(lineColor(lastChild), SelectedFilesCellDelegate::bottomLineColor(true));
    view->collapse(app);
    EXPECT_EQ(lineColor(app), SelectedFilesCellDelegate::bottomLineColor(true));
}

// With the program's artwork, in a window where the outline lies below other
// views (as in the review panel), each mark is drawn on its own row, as the
// window's backing store shows it: every removed row has its green mark, the
// failed row its red one, and no group header has any.
TEST_F(SelectedFilesOutlineTest, EachStatusMarkSitsOnItsOwnRowInTheWindow) {
    useProgramBundleWithImages(root);
    const platform::Error denied{"test", 13, "denied", nullptr};
    // Three removed rows and one failed row in two named groups: top rows 0 and 4 are headers, 1
    // to 3 removed, 5 failed.
    std::vector<RemoveDisplayItemPtr> removed;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        removed.push_back(file(std::string("/Users/tester/Documents/") + name));
        removed.back()->setIsMarkedAsRemoved(true);
    }
    FixedGroups groups;
    groups.groups = {{"Removed Items", removed}, {"Not Removed Items", {file("/Users/tester/kept.txt", denied)}}};
    model = readyModel({});
    controller->displayGroups(groups);

    // The view is put into a host below a 76 px strip, so its viewport does not start at the
    // window's origin.
    QWidget host;
    host.resize(560, 520);
    view->setParent(&host);
    view->setGeometry(0, 76, 560, 420);  // below the panel's title and state line
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    host.repaint();
    QApplication::processEvents();
    // The screen's copy of the host window is read, not the widget's own grab, so the marks are
    // checked as the window shows them.
    const QImage shot = host.windowHandle()->screen()->grabWindow(host.winId()).toImage();
    shot.save(QString::fromLatin1(BRISQO_GRAB_DIR) + "/ReviewOutlineMarksInWindow.png");
    ASSERT_FALSE(shot.isNull());

    // Marked pixels of one row's band across the status column.
    auto marks = [&](int row, auto isMark) {
        // The row's rect is in viewport coordinates; shifting it by the viewport's origin in the
        // host gives the screenshot's coordinates.
        const QRect rowRect = rectOf(controller->index(row, 0)).translated(view->viewport()->mapTo(&host, QPoint()));
        const QRect status = SelectedFilesCellDelegate::statusButtonRect(rowRect);
        // Counts over the row's full height and across the status button's rect widened by 4 px on
        // each side, so a mark drawn a little wide or offset is still counted.
        int count = 0;
        for (int y = rowRect.top(); y <= rowRect.bottom(); ++y)
            for (int x = status.left() - 4; x <= status.right() + 4; ++x) {
                const QColor c = shot.pixelColor(QPoint(x, y) * shot.devicePixelRatio());
                if (isMark(c)) ++count;
            }
        return count;
    };
    // A pixel counts as green when its green exceeds both red and blue by more than 40, e.g. (60,
    // 180, 70). Red needs a margin of 60 over both, e.g. (200, 40, 50).
    auto green = [](const QColor& c) { return c.green() > c.red() + 40 && c.green() > c.blue() + 40; };
    auto red = [](const QColor& c) { return c.red() > c.green() + 60 && c.red() > c.blue() + 60; };
    const std::string docs = "name of /Users/tester/Documents/";
    const std::vector<std::string> expected = {"[Removed Items]",     docs + "a.txt", docs + "b.txt", docs + "c.txt",
                                               "[Not Removed Items]", "name of /Users/tester/kept.txt"};
    ASSERT_EQ(topRows(), expected);
    for (int row : {0, 4}) {
        SCOPED_TRACE(expected[size_t(row)]);
        EXPECT_EQ(marks(row, green), 0);
        EXPECT_EQ(marks(row, red), 0);
    }
    for (int row : {1, 2, 3}) {
        SCOPED_TRACE(expected[size_t(row)]);
        // More than 10 matching pixels asks for a drawn mark rather than a few tinted pixels.
        EXPECT_GT(marks(row, green), 10);
    }
    EXPECT_GT(marks(5, red), 10);
    EXPECT_EQ(marks(5, green), 0);
    // The view is taken out of the stack-held host before the host is destroyed. Qt deletes a
    // widget's children with it, and `view` is still owned by its unique_ptr.
    view->setParent(nullptr);
}

TEST_F(SelectedFilesOutlineTest, AnErrorButtonOpensTheWindowOfItsOwnRow) {
    const platform::Error denied{"test", 13, "denied", nullptr};
    // An error of the info's own domain with the kept-item code makes the status button open help
    // with the message rather than a file hint.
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
    // Top rows: 0 header, 1 application, 2 first, 3 second, 4 keeper, 5 quiet, 6 REMOVED header, 7
    // gone.txt. Opening the application adds rows under it, not at the top level.
    groups.groups = {{"NOT REMOVED", {alphaItem, first, second, keeper, quiet}}, {"REMOVED", {removed}}};
    model = readyModel({});
    controller->displayGroups(groups);
    view->expand(controller->index(1, 0));
    QApplication::processEvents();

    // Clicks the centre of the row's status button.
    auto click = [&](int row) {
        const QRect status = SelectedFilesCellDelegate::statusButtonRect(rectOf(controller->index(row, 0)));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, status.center());
    };
    click(3);
    click(4);
    click(5);  // no error: nothing opens
    // Row 3 gives a hint with its path and error, row 4 help with the kept message, and row 5
    // opens nothing.
    ASSERT_EQ(windows.calls, (std::vector<std::string>{"hint: /Users/tester/Documents/second.txt (denied)",
                                                       "help: The folder holds an item you keep."}));
    // The button's rect is taken before the click, so the recorded position can be compared with
    // its bottom-left corner in global coordinates.
    const QRect status = SelectedFilesCellDelegate::statusButtonRect(rectOf(controller->index(3, 0)));
    EXPECT_EQ(windows.calls.size(), 2u);
    click(3);
    EXPECT_EQ(windows.lastPosition, view->viewport()->mapToGlobal(status.bottomLeft()));

    // Removed rows are faded with the "ok" mark; error rows show theirs.
    const QImage image = grab("ReviewOutlineAfterErrors.png");
    // Sampled 5 px above the centre of row 7's button and 5 px left of row 3's; the removed row
    // should read green, the failed row red.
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
    // Without the application row, `first` is the first failed row, so its hint opens.
    groups.groups = {{"NOT REMOVED", {first, second}}, {"REMOVED", {removed}}};
    controller->displayGroups(groups);
    controller->tryToShowErrorHintAboveFirstErrorRow();
    EXPECT_EQ(windows.calls, std::vector<std::string>{"hint: /Users/tester/Documents/first.txt (denied)"});

    // An application a file of which stayed says why at once: its row shows
    // the error of that file, and the first result opens its hint.
    auto stayed = std::dynamic_pointer_cast<RemoveDisplayAppDependencyItem>(alphaItem->subItems().back());
    ASSERT_TRUE(stayed);
    stayed->setRemoveError(denied);
    groups.groups = {{"NOT REMOVED", {alphaItem, first}}};
    controller->displayGroups(groups);
    EXPECT_TRUE(controller->rowData(controller->index(1, 0))->error);
    windows.calls.clear();
    controller->tryToShowErrorHintAboveFirstErrorRow();
    EXPECT_EQ(windows.calls, std::vector<std::string>{"hint: " + stayed->cachedPath() + " (denied)"});
}

// The results open the first failed row's hint by themselves, before the
// outline has laid out the rows just shown: the scroll bar of a long list
// comes only then, narrows the list and moves every error button left. The
// hint's arrow stays on the button as laid out; a click on the button later
// finds it in the same place.
// The hint's arrow tip lies on the row's error button, as the outline lays
// it out now: above it, or below it where the screen has no room above.
void expectHintArrowOnButton(const QTreeView& outline, const QModelIndex& row) {
    // The hint controller is shared by the whole program, so the check reads whichever hint is
    // currently open.
    const auto& hint = UnremovedFileHintWC::sharedController();
    // The button is mapped to global coordinates, the ones the hint's arrow tip is given in.
    const QRect button = SelectedFilesCellDelegate::statusButtonRect(outline.visualRect(row))
                             .translated(outline.viewport()->mapToGlobal(QPoint(0, 0)));
    const QPoint tip = hint.arrowTip();
    EXPECT_GE(tip.x(), button.left());
    EXPECT_LE(tip.x(), button.right());
    // The tip lies 10 px below the button's bottom when the arrow is on top of the hint, otherwise
    // 25 px above it. A button bottom at y 300 gives 310 or 275.
    EXPECT_EQ(tip.y(), hint.isArrowOnTop() ? button.bottom() + 10 : button.bottom() - 25);
}

TEST_F(SelectedFilesOutlineTest, TheHintThatOpensByItselfPointsAtItsButtonBesideAScrollBar) {
    const platform::Error denied{"test", 1, "Operation not permitted", nullptr};
    std::vector<RemoveDisplayItemPtr> removed;
    // Thirty removed rows below the failed one make the 420 px outline long enough to need a
    // vertical scroll bar.
    for (int i = 0; i < 30; ++i) {
        removed.push_back(file("/Users/tester/Documents/file" + std::to_string(i) + ".txt"));
        removed.back()->setIsMarkedAsRemoved(true);
    }
    FixedGroups groups;
    groups.groups = {{"Not Removed Items", {file("/Users/tester/Library/Editor/locked.txt", denied)}},
                     {"Removed Items", removed}};
    model = readyModel({});
    // Real on-screen windows, so the shared hint controller opens a hint whose arrow can be
    // measured.
    SelectedFilesErrorWindowsOnScreen onScreen;
    QTreeView outline;
    outline.resize(560, 420);
    auto* results = new SelectedFilesDataDisplayController(&outline, this, &onScreen);  // the outline's child
    outline.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&outline));
    auto& hint = UnremovedFileHintWC::sharedController();

    results->displayGroups(groups);
    const QModelIndex failed = results->index(1, 0);
    auto expectArrowOnButton = [&] { expectHintArrowOnButton(outline, failed); };
    // Asked right after displayGroups, before the event loop has laid the rows out or shown the
    // scroll bar.
    results->tryToShowErrorHintAboveFirstErrorRow();
    ASSERT_TRUE(hint.isVisible());
    EXPECT_EQ(hint.filePath(), "/Users/tester/Library/Editor/locked.txt");
    // Five passes of the event loop let the deferred layout run and the scroll bar appear, which
    // narrows the viewport and moves the button left.
    for (int turn = 0; turn < 5; ++turn) QApplication::processEvents();
    ASSERT_TRUE(outline.verticalScrollBar()->isVisible()) << "the list is long enough to scroll";
    {
        SCOPED_TRACE("opened by itself");
        expectArrowOnButton();
    }

    // Closed and reopened by a click, to check that the later way lands on the same button.
    hint.close();
    const QRect button = SelectedFilesCellDelegate::statusButtonRect(outline.visualRect(failed));
    QTest::mouseClick(outline.viewport(), Qt::LeftButton, {}, button.center());
    ASSERT_TRUE(hint.isVisible());
    {
        SCOPED_TRACE("opened by a click");
        expectArrowOnButton();
    }
    // The shared hint is closed so it does not stay open into later tests.
    hint.close();
}

// The hint goes with its row's error button: hidden while the list has
// scrolled the button out of its visible area (it would point at the header,
// or sit above the window), back at the button when the row is. Rows rebuilt
// while it shows close it for good: the row it pointed at is no more.
TEST_F(SelectedFilesOutlineTest, TheHintHidesWhileItsRowIsScrolledOutAndShowsAgainAtItsButton) {
    const platform::Error denied{"test", 1, "Operation not permitted", nullptr};
    std::vector<RemoveDisplayItemPtr> removed;
    for (int i = 0; i < 30; ++i) {
        removed.push_back(file("/Users/tester/Documents/file" + std::to_string(i) + ".txt"));
        removed.back()->setIsMarkedAsRemoved(true);
    }
    const std::string locked = "/Users/tester/Library/Editor/locked.txt";
    FixedGroups groups;
    groups.groups = {{"Not Removed Items", {file(locked, denied)}}, {"Removed Items", removed}};
    model = readyModel({});
    SelectedFilesErrorWindowsOnScreen onScreen;
    QTreeView outline;
    // Only 300 px high, so one wheel notch scrolls the failed row (row 1) out of the viewport, as
    // the assertion below checks.
    outline.resize(560, 300);
    auto* results = new SelectedFilesDataDisplayController(&outline, this, &onScreen);  // the outline's child
    outline.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&outline));
    results->displayGroups(groups);
    auto settle = [] {
        for (int turn = 0; turn < 5; ++turn) QApplication::processEvents();
    };
    settle();
    auto& hint = UnremovedFileHintWC::sharedController();
    const QModelIndex failed = results->index(1, 0);
    QTest::mouseClick(outline.viewport(), Qt::LeftButton, {},
                      SelectedFilesCellDelegate::statusButtonRect(outline.visualRect(failed)).center());
    ASSERT_TRUE(hint.isVisible());
    expectHintArrowOnButton(outline, failed);

    auto wheelDown = [&](int notches) {
        const QPoint at = outline.viewport()->rect().center();
        for (int i = 0; i < notches; ++i) {
            // One notch is an angle delta of -120 on the y axis, i.e. one step down, sent straight
            // to the viewport.
            QWheelEvent notch(at, outline.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(outline.viewport(), &notch);
        }
        settle();
    };
    wheelDown(1);
    ASSERT_GT(outline.verticalScrollBar()->value(), 0);
    ASSERT_FALSE(outline.viewport()->rect().contains(outline.visualRect(failed))) << "the row has left the list";
    EXPECT_FALSE(hint.isVisible()) << "one notch";
    wheelDown(2);
    EXPECT_FALSE(hint.isVisible()) << "three notches";

    // Scrolling back through the scroll bar rather than the wheel also brings the hint back at the
    // button.
    outline.verticalScrollBar()->setValue(0);
    settle();
    ASSERT_TRUE(hint.isVisible()) << "the row is back";
    EXPECT_EQ(hint.filePath(), locked);
    expectHintArrowOnButton(outline, failed);

    // The same rows shown anew: the hint does not take the new row at its
    // old place for its own.
    results->displayGroups(groups);
    settle();
    EXPECT_FALSE(hint.isVisible()) << "rows rebuilt";
    // Scrolling away and back after the rebuild does not reopen it.
    wheelDown(1);
    outline.verticalScrollBar()->setValue(0);
    settle();
    EXPECT_FALSE(hint.isVisible()) << "closed for good";
}

TEST_F(SelectedFilesOutlineTest, RowsStillBeingSizedSpinAndAnUnknownKindIsNotShown) {
    FixedGroups groups;
    // One group without a header: an unsized file and a bare item of a kind the outline does not
    // show, so only the file gives a row.
    groups.groups = {{std::nullopt, {file("/Users/tester/big.iso", std::nullopt, false),
                                     std::make_shared<RemoveDisplayItem>(RemoveDisplayItemType::ApplicationFile)}}};
    model = readyModel({});
    controller->displayGroups(groups);
    EXPECT_EQ(topRows().size(), 1u);
    // The file has gone: the generic icon stands in for its own.
    EXPECT_FALSE(controller->rowData(controller->index(0, 0))->icon.isNull());
    auto* delegate = qobject_cast<SelectedFilesCellDelegate*>(view->itemDelegate());
    ASSERT_TRUE(delegate);
    grab("ReviewOutlineSizing.png");
    // The delegate spins while a row is still being sized.
    EXPECT_TRUE(delegate->isSpinning());

    // A sized item for the same path takes the place of the spinning one.
    groups.groups = {{std::nullopt, {file("/Users/tester/big.iso")}}};
    controller->displayGroups(groups);
    grab("ReviewOutlineSized.png");
    // The spinner stops at its next step once no row is sizing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !delegate->isSpinning(); }, 30000));
}

// The results after a removal show each item's icon as the review showed
// it, though the application's bundle (and the icon file inside it) has
// gone to the Trash in between.
TEST_F(SelectedFilesOutlineTest, AnIconStaysWhenItsBundleMovesToTheTrash) {
    const std::string app = "/Applications/Painter.app";
    // A fake application bundle whose icon file is a plain red 64x64 image, so the shown icon can
    // be recognised from one pixel.
    writeBundle(app, {{"CFBundleIdentifier", std::string("com.example.painter")},
                      {"CFBundleIconFile", std::string("Painter.png")}});
    root.mkdir(app + "/Contents/Resources");
    QImage red(64, 64, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(root.phys(app + "/Contents/Resources/Painter.png"))));
    // Reads the middle pixel of the first row's icon at 24x24. A null image gives an invalid
    // colour, which does not equal red.
    auto shownColour = [&] {
        const QImage image = controller->rowData(controller->index(0, 0))->icon.pixmap(QSize(24, 24)).toImage();
        return image.isNull() ? QColor() : image.pixelColor(12, 12);
    };

    auto painter = file(app);
    FixedGroups groups;
    groups.groups = {{std::nullopt, {painter}}};
    model = readyModel({});
    controller->displayGroups(groups);
    ASSERT_EQ(shownColour(), QColor(Qt::red));

    root.mkdir("/Users/tester/.Trash");
    // The bundle is moved away on disk; the same item shown again keeps the icon it had.
    std::filesystem::rename(root.phys(app), root.phys("/Users/tester/.Trash/Painter.app"));
    controller->displayGroups(groups);
    EXPECT_EQ(shownColour(), QColor(Qt::red));
    // An item first shown after its file went has the generic icon.
    groups.groups = {{std::nullopt, {file(app)}}};
    controller->displayGroups(groups);
    EXPECT_NE(shownColour(), QColor(Qt::red));
}

TEST_F(SelectedFilesOutlineTest, AnApplicationsFilesOpenOntoTheEntriesFoundInsideThem) {
    // Two entries, a file and a directory, inside Alpha's own file, added in that order.
    auto entries = std::make_shared<SimpleFileTree>();
    entries->addItemWithURLIsDirIsAlias("/Users/tester/Library/Caches/com.example.alpha/index.db", false, false);
    entries->addItemWithURLIsDirIsAlias("/Users/tester/Library/Caches/com.example.alpha/logs", true, false);
    alphaOwn->getFileItemData()->setSubItems(entries);
    auto alphaItem = appItem(alpha, {alphaOwn, shared}, Type::Uninstall);
    model = readyModel({alphaItem});
    // In Fatal mode the tester aborts on the first inconsistency in the controller's model during
    // the changes that follow.
    QAbstractItemModelTester tester(controller, QAbstractItemModelTester::FailureReportingMode::Fatal);
    SelectedFilesGroupsByType byType;
    controller->displayGroups(byType);
    controller->expandFirstItemIfOnlyOneVisible();

    const QModelIndex app = controller->index(0, 0);
    QModelIndex own, other;
    // The two dependency rows are told apart by the item behind each, not by their order.
    for (int i = 0; i < controller->rowCount(app); ++i) {
        const QModelIndex file = controller->index(i, 0, app);
        (controller->appDependency(file) == alphaOwn ? own : other) = file;
    }
    ASSERT_TRUE(own.isValid() && other.isValid());
    // Only the file with found entries opens onto them: index.db at row 0, logs at row 1.
    ASSERT_EQ(controller->rowCount(own), 2);
    EXPECT_EQ(controller->rowCount(other), 0);
    const QModelIndex logs = controller->index(1, 0, own);
    EXPECT_EQ(controller->kind(logs), RowKind::TreeEntry);
    EXPECT_EQ(logs.data().toString(), QStringLiteral("logs"));
    EXPECT_EQ(controller->treeEntry(logs)->buildURL(), "/Users/tester/Library/Caches/com.example.alpha/logs");
    EXPECT_EQ(controller->parent(logs), own);
    EXPECT_EQ(controller->parent(own), app);
    EXPECT_EQ(controller->rowCount(logs), 0);
    // Entry rows use the smaller sub-row height.
    EXPECT_EQ(logs.data(Qt::SizeHintRole).toSize().height(), SelectedFilesDataDisplayController::kSubRowHeight);
    // Rows of the same name are told apart by where they lie.
    EXPECT_EQ(logs.data(Qt::ToolTipRole).toString(),
              QStringLiteral("/Users/tester/Library/Caches/com.example.alpha/logs"));
    EXPECT_EQ(own.data(Qt::ToolTipRole).toString().toStdString(), alphaOwn->getPath());
    EXPECT_EQ(other.data(Qt::ToolTipRole).toString().toStdString(), shared->getPath());
    // Application rows have no tooltip; file and entry rows show their full path.
    EXPECT_FALSE(app.data(Qt::ToolTipRole).isValid());

    view->expand(own);
    // Once opened, the file's first entry row follows it directly.
    EXPECT_EQ(view->indexBelow(own), controller->index(0, 0, own));
    grab("ReviewOutlineThreeLevels.png");
    // The rows stay as shown until the next display.
    alphaOwn->getFileItemData()->setSubItems(nullptr);
    EXPECT_EQ(controller->rowCount(own), 2);
    // A new display reads the entries again, and with none set neither dependency row has
    // children.
    controller->displayGroups(byType);
    EXPECT_EQ(controller->rowCount(controller->index(0, 0, controller->index(0, 0))) +
                  controller->rowCount(controller->index(1, 0, controller->index(0, 0))),
              0);
}

TEST_F(SelectedFilesOutlineTest, TheOpenButtonShowsOnHoverAndRevealsTheFileOrOpensTheLoginItemsSettings) {
    struct Case {
        const char* what;
        int32_t depType;
        bool hasPath, removed, removing, available;
    };
    // Per the cases, the button is offered for a file with a path that is not removed, and for a
    // login item whether or not it has a path or is removed. Neither gets it while a removal runs,
    // and the other row kind never does.
    const Case cases[] = {
        {"a file", 0, true, false, false, true},
        {"a removed file", 0, true, true, false, false},
        {"a file while a removal runs", 0, true, false, true, false},
        {"a row without a path", 0, false, false, false, false},
        {"a Dock icon", 1, true, false, false, false},
        {"a login item without a path", 2, false, false, false, true},
        {"a removed login item", 2, true, true, false, true},
        {"a login item while a removal runs", 2, true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SelectedFilesVCRowData row;
        row.depType = c.depType;
        if (c.hasPath) row.path = "/Users/tester/a.txt";
        row.isRemoved = c.removed;
        EXPECT_EQ(SelectedFilesCellDelegate::isOpenButtonAvailable(row, c.removing), c.available);
    }

    // The workspace gets the recording opener, so reveal and settings requests are logged instead
    // of carried out; TearDown removes it.
    auto opener = std::make_shared<RecordingOpener>();
    platform::Workspace::sharedWorkspace().setOpenerForTesting(opener);
    // The program's image of the button, as the built program has it.
    const std::string program = "/Applications/Brisqo Pro.app";
    // A program bundle under the test root gets the button image from the source tree and becomes
    // the main bundle the image is loaded from.
    root.mkdir(program + "/Contents/Resources");
    std::filesystem::copy_file(brisqoSourceDir() / "resources/images/show_in_finder_arrow.png",
                               root.phys(program + "/Contents/Resources/show_in_finder_arrow.png"));
    platform::Bundle::setMainBundleForTesting(platform::Bundle::bundleWithPath(program));
    auto login = std::make_shared<FakeLoginItem>();
    login->extName = "Helper";
    FixedGroups groups;
    // Row 0 is a file at Alpha's own path, row 1 a login item of an extension named Helper.
    groups.groups = {{std::nullopt, {file(alphaOwn->getPath()), RemoveDisplayExtensionLoginItem::createWithExtensionLoginItem(login)}}};
    model = readyModel({});
    controller->displayGroups(groups);
    QApplication::processEvents();
    const QModelIndex fileRow = controller->index(0, 0), loginRow = controller->index(1, 0);

    // Hovering the file row shows its open button there only.
    hover(rectOf(fileRow).center());
    EXPECT_TRUE(cells()->isOpenButtonShown(fileRow));
    EXPECT_FALSE(cells()->isOpenButtonShown(loginRow));
    EXPECT_EQ(cells()->openButtonToolTip(fileRow).toStdString(), "Reveal in Finder");
    EXPECT_EQ(cells()->openButtonToolTip(loginRow).toStdString(), "Show the login items list");
    const QImage image = grab("ReviewOutlineOpenButton.png");
    const QRect button = SelectedFilesCellDelegate::openButtonRect(rectOf(fileRow));
    // The button stands left of the size text, clear of the name.
    EXPECT_LT(button.right(), rectOf(fileRow).right() - 60);
    // The pixel at the button's centre differs from the one a row lower, on the login row where no
    // button shows, so the button is drawn.
    EXPECT_NE(colorAt(image, button.center()), colorAt(image, button.center() + QPoint(0, rectOf(fileRow).height())));

    // Pressing the file row's button asks for a reveal and hides the button.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button.center());
    EXPECT_FALSE(cells()->isOpenButtonShown(fileRow));  // hidden once pressed
    hover(rectOf(loginRow).center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, SelectedFilesCellDelegate::openButtonRect(rectOf(loginRow)).center());
    // The reveal carries the file's physical path under the test root; the login row's button
    // asked for the login items settings.
    EXPECT_EQ(opener->calls, (std::vector<std::string>{"reveal " + root.phys(alphaOwn->getPath()), "login items settings"}));

    // Leaving the outline hides the button at once.
    hover(rectOf(loginRow).center());
    EXPECT_TRUE(cells()->isOpenButtonShown(loginRow));
    hover(std::nullopt);
    EXPECT_FALSE(cells()->isOpenButtonShown(loginRow));
}

}  // namespace
