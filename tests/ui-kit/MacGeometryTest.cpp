/*
 * Tests the conversion of rectangles between Mac's bottom-up coordinates and Qt's top-down ones,
 * inside a container and on screen, along with a fill layout that stacks strips from the bottom,
 * rounding to whole pixels, and mapping Qt keys to Mac virtual key codes. Each conversion case is
 * checked in both directions so the two functions stay inverse.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "QtTestApp.h"
#include "ui-kit/MacGeometry.h"
#include "ui-kit/MacKeyCode.h"
#include "ui-kit/ViewFillLayout.h"

TEST(MacGeometry, MirrorsInsideTheReferenceHeightAndBack) {
    struct Case {
        const char* what;
        QRectF mac;
        double height;
        QRectF qt;
    };
    // Qt y = height - Mac y - h: 697 - 657 - 40 = 0 for the toolbar, 697 - 0 - 30 = 667 for the
    // bottom strip, and 50 - 10.25 - 7.5 = 32.25 for the fractional case.
    const Case cases[] = {
        {"the toolbar's strip is Qt's top strip", {0, 697 - 40, 1000, 40}, 697, {0, 0, 1000, 40}},
        {"a bottom strip stays at the bottom", {0, 0, 1000, 30}, 697, {0, 667, 1000, 30}},
        {"the whole container", {0, 0, 300, 100}, 100, {0, 0, 300, 100}},
        {"fractions keep", {12.5, 10.25, 3.5, 7.5}, 50, {12.5, 32.25, 3.5, 7.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(qtRectFromMac(c.mac, c.height), c.qt);
        EXPECT_EQ(macRectFromQt(c.qt, c.height), c.mac);
    }
}

TEST(MacGeometry, ScreenFramesCountFromThePrimaryScreensBottom) {
    const QRectF primary(0, 0, 1440, 900);
    // A window 697 high whose bottom is 100 above the screen's bottom.
    const QRectF mac(220, 100, 1000, 697);
    const QRectF qt = qtScreenRectFromMac(mac, primary);
    // The screen is flipped against the primary screen's 900 height: 900 - 100 - 697 = 103.
    EXPECT_EQ(qt, QRectF(220, 900 - 100 - 697, 1000, 697));
    EXPECT_EQ(macScreenRectFromQt(qt, primary), mac);
}

TEST(MacGeometry, FillLayoutTakesStripsFromTheBottom) {
    qtTestApp();
    QWidget container;
    container.resize(300, 100);
    auto* first = new QWidget(&container);
    auto* second = new QWidget(&container);
    auto* rest = new QWidget;
    auto* stale = new QWidget(&container);

    ViewFillLayout layout(&container);
    layout.place(first, 30);
    layout.place(second, 20);
    // freeViewRect is in Mac coordinates: 30 + 20 is taken from the bottom, leaving y 50..100,
    // which is the Qt top half.
    EXPECT_EQ(layout.freeViewRect(), QRectF(0, 50, 300, 50));
    layout.fillRest(rest);
    layout.apply();

    // The first strip sits at the bottom (Qt y 100 - 30 = 70), the second directly above it at 50,
    // and rest fills Qt y 0..50. rest had no parent and is moved into the container.
    EXPECT_EQ(first->geometry(), QRect(0, 70, 300, 30));
    EXPECT_EQ(second->geometry(), QRect(0, 50, 300, 20));
    EXPECT_EQ(rest->geometry(), QRect(0, 0, 300, 50));
    EXPECT_EQ(rest->parentWidget(), &container);
    // A child left out is out of sight, still owned by the container.
    EXPECT_TRUE(stale->isHidden());
    EXPECT_EQ(stale->parentWidget(), &container);
}

TEST(MacGeometry, PixelRectRoundsEachEdgeToTheNearestPixelHalvesDownwards) {
    struct Case {
        QRectF in;
        QRect out;
    };
    // Each edge is rounded on its own and the size is taken from the rounded edges. With 0.4 +
    // 10.2 = 10.6 the right edge goes to 11, giving width 11. Halves go towards larger Qt y, so
    // -0.5 becomes 0 and -1.5 becomes -1.
    for (const Case& c : {Case{{220, 71.5, 1000, 697}, {220, 72, 1000, 697}},
                          Case{{0.4, 0.6, 10.2, 10.2}, {0, 1, 11, 10}},
                          Case{{-0.5, -1.5, 3, 3}, {0, -1, 3, 3}}, Case{{5, 5, 0, 0}, {5, 5, 0, 0}}}) {
        SCOPED_TRACE(testing::Message() << c.in.x() << "," << c.in.y());
        EXPECT_EQ(pixelRectFromQt(c.in), c.out);
    }
}

TEST(MacKeyCode, KeysCarryTheMacVirtualKeyCodes) {
    struct Case {
        int key;
        std::optional<uint16_t> code;
    };
    // A key with no Mac code, such as Shift here, gives nullopt.
    for (Case c : {Case{Qt::Key_A, 0}, Case{Qt::Key_Return, 36}, Case{Qt::Key_Space, 49}, Case{Qt::Key_Escape, 53},
                   Case{Qt::Key_Backspace, 51}, Case{Qt::Key_Delete, 117}, Case{Qt::Key_Left, 123},
                   Case{Qt::Key_Up, 126}, Case{Qt::Key_F1, 122}, Case{Qt::Key_Shift, std::nullopt}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(macKeyCodeForQtKey(c.key), c.code);
    }
}
