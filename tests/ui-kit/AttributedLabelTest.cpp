#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "QtTestApp.h"
#include "ui-kit/AttributedLabel.h"
#include "ui-kit/FontsFactory.h"
#include "ui-kit/PlainText.h"
#include "ui-kit/TagoraBridge.h"

TEST(AttributedLabel, DrawsRunsInTheirColoursAndFollowsLinks) {
    qtTestApp();
    TagoraBridge bridge;
    bridge.setFontForTag(openSansWithSize(18), TagoraBridge::DefaultTag());
    bridge.setForegroundColorForTag(Color::fromRgb255(0, 0, 0), TagoraBridge::DefaultTag());
    bridge.setForegroundColorForTag(Color::fromRgb255(255, 0, 0), "a");
    bridge.setLinkForTag("https://example.com/help", "a");
    AttributedLabel label;
    label.setAttributedStringValue(bridge.convertString("<a>WWWW</a> MMMM"));
    label.resize(label.sizeHint());
    label.show();
    QApplication::processEvents();

    const QImage shot = label.grab().toImage();
    ASSERT_EQ(shot.size(), label.size());
    // The link's red stays in its own (left) half, the black in the other.
    int redLeft = 0, redRight = 0, darkRight = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.alpha() < 200) continue;
            const bool left = x < shot.width() / 2;
            if (c.red() > 200 && c.green() < 60) ++(left ? redLeft : redRight);
            if (!left && c.red() < 60 && c.green() < 60) ++darkRight;
        }
    EXPECT_GT(redLeft, 10);
    EXPECT_EQ(redRight, 0);
    EXPECT_GT(darkRight, 10);

    QSignalSpy links(&label, &AttributedLabel::linkActivated);
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(10, label.height() / 2));
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(label.width() - 5, label.height() / 2));
    ASSERT_EQ(links.count(), 1);
    EXPECT_EQ(links.at(0).at(0).toString(), "https://example.com/help");
}

TEST(PlainText, OutsideTextIsNeverMarkupOrMnemonic) {
    qtTestApp();
    QLabel label;
    setPlainText(&label, "<b>Large & Old</b>");
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.text(), "<b>Large & Old</b>");
    EXPECT_EQ(mnemonicSafeText("Preview & Send && more"), "Preview && Send &&&& more");
    const QString tip = plainToolTip("<img src=x> & co");
    EXPECT_TRUE(Qt::mightBeRichText(tip));
    EXPECT_TRUE(tip.contains("&lt;img src=x&gt; &amp; co"));
}
