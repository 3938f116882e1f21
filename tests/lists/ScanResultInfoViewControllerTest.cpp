/*
 * Tests the scan summary panel's three blocks: applications, extensions and remains. It checks the
 * counts and sizes each block shows after updateContent, their frames and shared value column, the
 * screen a click asks for, and the finished panel as grabbed. Each block is read back through
 * shown into a BlockText, so a whole block compares in one EXPECT_EQ. Data comes from the
 * fixture's in-memory lists and, where a case needs it, from a FakeExtensions installed as the
 * shared source.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <functional>

#include "RightPanelTestSupport.h"
#include "catalogue/AppsGroupItem.h"
#include "foundation/StringUtils.h"
#include "lists/ScanResultInfoViewController.h"
#include "ui-kit/MacGeometry.h"

namespace {

// Seconds in a day. Last-use dates and the age limit below are counted in seconds.
constexpr uint64_t kDay = 86'400;
// The minus sign a block shows in place of a size it cannot give.
const std::string kMinus = "\u2212";

// What one block shows: its two values, its size and whether it spins.
struct BlockText {
    std::string first, second, size;
    bool spinning;
    // The defaulted comparison and the stream operator below let gtest print a mismatching block
    // in full.
    friend bool operator==(const BlockText&, const BlockText&) = default;
};
std::ostream& operator<<(std::ostream& out, const BlockText& b) {
    return out << "{" << b.first << ", " << b.second << ", " << b.size << (b.spinning ? ", spinning}" : "}");
}

class ScanResultInfoViewControllerTest : public RightPanelFixture {
protected:
    // Spinning is read as the size progress indicator not being hidden.
    static BlockText shown(SummaryScanInfoForGroupVC* block) {
        return {block->firstValueLabel()->text().toStdString(), block->secondValueLabel()->text().toStdString(),
                block->sizeLabel()->text().toStdString(), !block->sizeProgressIndicator()->isHidden()};
    }
    // An application of the list last used that many seconds ago.
    void usedAgo(const std::string& name, double seconds) { add(apps(), name, 1000, ago(seconds)); }
};

// Each case starts from a fresh fixture, sets up its own data, then compares all three blocks
// after one updateContent.
TEST_F(ScanResultInfoViewControllerTest, CollectsTheNumbersOfEachGroup) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        BlockText applications, extensions, remains;
    };
    const std::vector<Case> cases = {
        {"nothing found, no scan", [] {}, {"0", "0", kMinus, false}, {"0", "0", kMinus, false}, {"0", "0", kMinus, false}},
        {"during a scan every size is still coming",
         [this] {
             // Safari, last used 40 days ago, already counts as unused in the second value. While
             // scanning, every size stays a minus with the indicator spinning, and the extensions
             // block spins too.
             add(apps(), "Safari", 5000, ago(40 * kDay));
             add(remains(), "Gone", 700);
             auto ext = installExtensions();
             ext->groups = {std::make_shared<FakeExtGroup>(1, 0, false)};
             AppsListManager::GetInstance().setIsScanning(true);
         },
         {"1", "1", kMinus, true}, {"0", "0", kMinus, true}, {"1", "1", kMinus, true}},
        {"used exactly the age limit ago is not unused, a second more is",
         [this] {
             // The default limit is 31 days. Exactly sits on the limit and is not unused, while
             // Older, at 31 days plus 1 second, is. Undated, added without a date, is not counted.
             // That gives 3 applications, 1 unused, and 3 × 1000 = 3000 bytes.
             usedAgo("Exactly", 31 * kDay);
             usedAgo("Older", 31 * kDay + 1);
             add(apps(), "Undated", 1000);
         },
         {"3", "1", convertToStringFromFileSize(3000), false}, {"0", "0", kMinus, false}, {"0", "0", kMinus, false}},
        {"an age limit of 0 makes every past use unused",
         [this] {
             // With a limit of 0, the app used 1 second ago is unused and the one dated 60 seconds
             // ahead of the clock is not. That gives 2 applications, 1 unused, and 2000 bytes.
             UserDefaultsSettings::GetInstance().setLargeAndOldMinDateInterval(0);
             usedAgo("A second ago", 1);
             usedAgo("Later today", -60);  // a date ahead of the clock
         },
         {"2", "1", convertToStringFromFileSize(2000), false}, {"0", "0", kMinus, false}, {"0", "0", kMinus, false}},
        {"a group counts once, by its latest member",
         [this] {
             // Mixed's latest use is 1 day ago, so it is not unused. Stale's latest is 60 days
             // ago, so it is, giving 2 groups with 1 unused.
             auto mixed = addGroup("Mixed", {"Old", "Recent"});
             auto stale = addGroup("Stale", {"One", "Two"});
             // Only the groups stay at the root of the list.
             for (const auto& entry : apps()->getAppsWithSort(-1))
                 if (!entry->isGroupContainer()) apps()->removeFromModelAppItem(entry);
             auto used = [](const std::shared_ptr<AppsGroupItem>& group, int64_t index, platform::TimePoint date) {
                 std::dynamic_pointer_cast<BaseAppItem>(group->childAtIndex(index))->displayInfo().lastAccessDate = date;
             };
             used(mixed, 0, ago(90 * kDay));
             used(mixed, 1, ago(kDay));
             used(stale, 0, ago(90 * kDay));
             used(stale, 1, ago(60 * kDay));
         },
         // The members' sizes were never measured.
         {"2", "1", kMinus, true}, {"0", "0", kMinus, false}, {"0", "0", kMinus, false}},
        {"hidden extension groups add to the size, not to the count; 1234 reads 1,234",
         [this] {
             // The count shown is visibleCount, 1234 = 7 + 1227, printed with a grouping comma,
             // and the second value is the login-items group's 7. The size sums every group,
             // hidden one included: 100 + 900 + 2000 = 3000.
             auto ext = installExtensions();
             ext->visibleCount = 1234;
             ext->loginItems = std::make_shared<FakeExtGroup>(7, 100, true);
             ext->groups = {ext->loginItems, std::make_shared<FakeExtGroup>(1227, 900, true),
                            std::make_shared<FakeExtGroup>(40, 2000, true)};
         },
         {"0", "0", kMinus, false}, {"1,234", "7", convertToStringFromFileSize(3000), false}, {"0", "0", kMinus, false}},
        {"remains count only the files whose size is known",
         [this] {
             // Pending is added without a size. It counts in the first value but not the second,
             // adds nothing to the 4000, and keeps the indicator spinning.
             add(remains(), "Measured", 4000);
             add(remains(), "Pending");
         },
         {"0", "0", kMinus, false}, {"0", "0", kMinus, false}, {"2", "1", convertToStringFromFileSize(4000), true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // TearDown then SetUp gives each case empty lists, no extension source and no scanning
        // flag.
        TearDown();
        SetUp();
        // The stored age limit outlives a case (the root is the same): back to its default.
        UserDefaultsSettings::GetInstance().setLargeAndOldMinDateInterval(31 * kDay);
        c.setUp();
        // A new controller per case, filled by one updateContent, so nothing shown comes from a
        // previous case.
        auto summary = ScanResultInfoViewController::create();
        summary->updateContent();
        EXPECT_EQ(shown(summary->applicationsSummary()), c.applications);
        EXPECT_EQ(shown(summary->extensionsSummary()), c.extensions);
        EXPECT_EQ(shown(summary->remainsSummary()), c.remains);
    }
}

// Frames are read in macOS-style coordinates through macRectFromQt, with the origin at the bottom
// left. The 500×318 view holds three 480×86 blocks, each 10 points from the left.
TEST_F(ScanResultInfoViewControllerTest, BlocksStackInTheirFramesWithNamesAndAlignedValues) {
    auto summary = ScanResultInfoViewController::create();
    QWidget* view = summary->view();
    EXPECT_EQ(view->size(), QSize(500, 318));
    // A fresh block before any update: no size, no indicator, no icon.
    EXPECT_EQ(summary->applicationsSummary()->sizeLabel()->text(), "");
    EXPECT_TRUE(summary->applicationsSummary()->sizeProgressIndicator()->isHidden());
    EXPECT_TRUE(summary->applicationsSummary()->icon()->pixmap().isNull());

    std::vector<double> ys;
    for (auto* block : summary->allSummaries()) {
        const QRectF frame = macRectFromQt(QRectF(block->view()->geometry()), *view);
        EXPECT_EQ(frame.x(), 10);
        EXPECT_EQ(frame.width(), 480);
        EXPECT_EQ(frame.height(), 86);
        ys.push_back(frame.y());
    }
    // With 10-point margins and 20-point gaps, the blocks stand at y 10, 116 = 10 + 86 + 20, and
    // 222 = 116 + 86 + 20. Then 222 + 86 + 10 = 318 fills the height, and the first block in
    // allSummaries is the top one.
    EXPECT_EQ(ys, (std::vector<double>{222, 116, 10}));

    // The key labels and the icon are checked only after updateContent, so one application is
    // added and the panel is updated first.
    add(apps(), "Safari", 1000, ago(kDay));
    summary->updateContent();
    auto* apps = summary->applicationsSummary();
    EXPECT_EQ(apps->firstKeyLabel()->text(), "Applications");
    EXPECT_EQ(apps->secondKeyLabel()->text(), "Unused:");
    EXPECT_EQ(summary->extensionsSummary()->secondKeyLabel()->text(), "Startup items:");
    EXPECT_EQ(summary->remainsSummary()->secondKeyLabel()->text(), "Total files:");
    EXPECT_FALSE(apps->icon()->pixmap().isNull());
    // One column of values for the three blocks, right of the longest key.
    const double x = apps->valuesMinX();
    for (auto* block : summary->allSummaries()) {
        EXPECT_EQ(block->valuesMinX(), x);
        EXPECT_GT(x, block->secondKeyLabel()->geometry().right());
    }
    // The column moves only right.
    apps->setValuesMinX(x - 20);
    // The request at x − 20 was dropped and the column stayed at x. The later x + 15 is kept as
    // set.
    EXPECT_EQ(apps->valuesMinX(), x);
    apps->setValuesMinX(x + 15);
    EXPECT_EQ(apps->valuesMinX(), x + 15);
}

// Clicks are sent straight to each block's view. The delegate records screen 0 for applications, 1
// for remains and 2 for extensions, the last clicked at (400, 40), away from the view's centre.
TEST_F(ScanResultInfoViewControllerTest, ClickingABlockAsksForItsScreen) {
    FakePanelList list;
    auto summary = ScanResultInfoViewController::create();
    summary->setDelegate(&list);
    // Resized and shown so the clicks reach visible widgets.
    summary->view()->resize(500, 318);
    summary->view()->show();
    QTest::mouseClick(summary->applicationsSummary()->view(), Qt::LeftButton);
    QTest::mouseClick(summary->remainsSummary()->view(), Qt::LeftButton);
    QTest::mouseClick(summary->extensionsSummary()->view(), Qt::LeftButton, {}, QPoint(400, 40));
    EXPECT_EQ(list.screensAsked, (std::vector<int64_t>{0, 1, 2}));

    // The pointing hand goes off and on for all three blocks together.
    EXPECT_TRUE(summary->pointingHandCursorEnabled());
    EXPECT_EQ(summary->remainsSummary()->view()->cursor().shape(), Qt::PointingHandCursor);
    summary->setPointingHandCursorEnabled(false);
    EXPECT_FALSE(summary->pointingHandCursorEnabled());
    // Disabling unsets the cursor on each block's view rather than giving it another shape, so
    // WA_SetCursor is cleared.
    EXPECT_FALSE(summary->remainsSummary()->view()->testAttribute(Qt::WA_SetCursor));
    summary->setPointingHandCursorEnabled(true);
    EXPECT_EQ(summary->extensionsSummary()->view()->cursor().shape(), Qt::PointingHandCursor);

    // Without a delegate a click goes nowhere.
    summary->setDelegate(nullptr);
    QTest::mouseClick(summary->applicationsSummary()->view(), Qt::LeftButton);
    EXPECT_EQ(list.screensAsked.size(), 3u);
}

// Renders the panel with real sizes and one pending remains file, saves the picture in the grab
// directory, and samples a few pixels.
TEST_F(ScanResultInfoViewControllerTest, LookWithSizesShownAndOneBlockStillCalculating) {
    add(apps(), "Safari", 250'000'000, ago(kDay));
    add(apps(), "Pages", 1'300'000'000, ago(90 * kDay));
    add(remains(), "Gone", 42'000'000);
    add(remains(), "Pending");
    auto ext = installExtensions();
    ext->visibleCount = 12;
    ext->loginItems = std::make_shared<FakeExtGroup>(3, 5'000'000, true);
    ext->groups = {ext->loginItems};
    auto summary = ScanResultInfoViewController::create();
    summary->background()->setBackgoundColor(Color::fromRgb255(240, 243, 246));
    summary->updateContent();
    summary->view()->show();
    QApplication::processEvents();
    const QImage image = summary->view()->grab().toImage();
    // Pixel positions below are scaled by the device pixel ratio, so the checks use view points on
    // high-density screens too.
    const double ratio = image.devicePixelRatio();
    ASSERT_EQ(image.size() / ratio, QSize(500, 318));
    image.save(QString::fromStdString(grabPath("ScanSummary.png")));
    // The pending remains file keeps the remains indicator spinning, while the applications, all
    // measured, show their size.
    EXPECT_FALSE(summary->remainsSummary()->sizeProgressIndicator()->isHidden());
    EXPECT_TRUE(summary->applicationsSummary()->sizeProgressIndicator()->isHidden());
    // The blocks are white inside a darker border, on the backdrop.
    auto at = [&](int x, int y) { return image.pixelColor(int(x * ratio), int(y * ratio)); };
    // The point (5, 5) lies in the 10-point margin and shows the backdrop. x 10 is a block's
    // border and x 11 its lighter inside, and (300, 15) lies inside the top block.
    EXPECT_EQ(at(5, 5).rgb(), QColor(240, 243, 246).rgb());
    EXPECT_LT(at(10, 50).lightness(), at(11, 50).lightness());
    EXPECT_EQ(at(300, 15).rgb(), QColor(Qt::white).rgb());
}

}  // namespace
