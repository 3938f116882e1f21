/*
 * Checks the path ticker's behaviour: an overlong path scrolls back and forth one point per tick,
 * hovering for half a second starts the scroll, while leaving, new text or a resize stops it, a
 * fitting text stays still and lets wheel events through, and the text container keeps its outline
 * colour when its fill changes. Timing comes from the fixture's TestClock, advanced by hand.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QWheelEvent>

#include "QtTestApp.h"
#include "TestClock.h"
#include "ui-kit/TextContainerView.h"
#include "ui-kit/UMTickerScrollView.h"

namespace {

// Each test builds its own widgets; the fixture only makes sure the Qt application exists and owns
// the clock whose advance drives the ticker's timing.
class TickerTest : public ::testing::Test {
protected:
    void SetUp() override { qtTestApp(); }

    // A path whose whole text is exactly `width` points wide is hard to make;
    // the ticker is tested with its label set to 300 points instead.
    static void makeLabelWidth(UMTickerScrollView& ticker, int width) { ticker.textLabel()->resize(width, ticker.height()); }
    TestClock clock;
};

const std::string kLongPath = "/Users/tester/Library/Application Support/Some Application/Deeply/Nested/Folder/file.plist";

}  // namespace

TEST_F(TickerTest, ALongPathScrollsFromItsEndAndTurnsJustPastEitherEnd) {
    UMTickerScrollView ticker;
    ticker.resize(200, 16);
    ticker.setStringValue(kLongPath);
    makeLabelWidth(ticker, 300);
    ticker.beginAnimation();
    EXPECT_TRUE(ticker.isScrolling());
    EXPECT_EQ(ticker.currentX(), 99) << "starts at 100, the first tick comes at once";

    // Records the position at each change of step: with a 300-point label in a 200-point view the
    // scroll starts at 100, the end shown, goes down one point a tick to -2, then up to 102, two
    // points beyond each end. 400 ticks of 25 ms cover both turns.
    std::vector<float> turns;
    float last = ticker.currentX();
    float direction = -1;
    for (int i = 0; i < 400; ++i) {
        clock.advance(0.025);
        const float now = ticker.currentX();
        if ((now - last) != direction) {
            turns.push_back(last);
            direction = now - last;
        }
        last = now;
    }
    ASSERT_GE(turns.size(), 2u);
    EXPECT_EQ(turns[0], -2);
    EXPECT_EQ(turns[1], 102);
    // The label is moved left by the scroll offset.
    EXPECT_EQ(ticker.textLabel()->x(), -int(ticker.currentX()));
}

TEST_F(TickerTest, HoverStartsAfterHalfASecondAndLeavingNewTextsAndResizesStopIt) {
    UMTickerScrollView ticker;
    ticker.resize(120, 16);
    ticker.show();  // a hidden widget hears of a resize only when shown
    ticker.setStringValue(kLongPath);
    EXPECT_EQ(ticker.textLabel()->width(), 120) << "idle: cut to the bounds";
    EXPECT_TRUE(ticker.textLabel()->shownText().startsWith(QStringLiteral("…"))) << "head truncated";

    ticker.mouseEntered();
    clock.advance(0.4);
    ticker.mouseExited();
    clock.advance(1);
    EXPECT_FALSE(ticker.isScrolling()) << "left within half a second";

    ticker.mouseEntered();
    clock.advance(0.5);
    ASSERT_TRUE(ticker.isScrolling());
    // While scrolling, the label takes its full text width, wider than the 120-point view.
    EXPECT_GT(ticker.textLabel()->width(), 120);
    ticker.setStringValue("/Applications/Other.app");
    EXPECT_FALSE(ticker.isScrolling());
    EXPECT_EQ(ticker.textLabel()->x(), 0);
    EXPECT_EQ(ticker.textLabel()->width(), 120);

    ticker.setStringValue(kLongPath);
    ticker.mouseEntered();
    clock.advance(0.5);
    ASSERT_TRUE(ticker.isScrolling());
    ticker.resize(130, 16);
    EXPECT_FALSE(ticker.isScrolling());

    // In middle truncation both the head and the tail of the path stay visible.
    ticker.setLineBreakMode(LineBreakMode::byTruncatingMiddle);
    ticker.setStringValue(kLongPath);
    const QString shown = ticker.textLabel()->shownText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/Users")) && shown.endsWith(QStringLiteral("plist")) &&
                shown.contains(QStringLiteral("…")));
}

TEST_F(TickerTest, AFittingTextNeverScrollsAndTheWheelGoesToTheListBeneath) {
    UMTickerScrollView ticker;
    ticker.resize(400, 16);
    ticker.setStringValue("/Applications");
    ticker.mouseEntered();
    clock.advance(0.6);
    EXPECT_FALSE(ticker.isScrolling());
    EXPECT_EQ(ticker.textLabel()->geometry(), ticker.rect());

    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&ticker, &wheel);
    // An unaccepted wheel event propagates to the parent widget, so a list under the ticker still
    // scrolls.
    EXPECT_FALSE(wheel.isAccepted());
}

TEST_F(TickerTest, TheTextContainerKeepsItsOutlineColourWhateverItsFill) {
    TextContainerView view;
    view.resize(80, 40);
    EXPECT_EQ(view.backgroundColor(), QColor(177, 191, 212));
    view.setBackgroundColor(QColor(20, 120, 40));
    QImage picture(view.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    view.render(&picture, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(picture.pixelColor(40, 20), QColor(20, 120, 40));
    // Row 0 is the border; column 40 of row 20 is the middle of the 80 by 40 view.
    EXPECT_EQ(picture.pixelColor(40, 0), QColor(177, 191, 212)) << "outline";
    EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0) << "rounded corner";
}
