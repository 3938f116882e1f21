/*
 * Checks that text styled through tag markup draws and behaves as its tags say. A label paints its
 * link run in the link colour and emits the link's address when that run is clicked. Plain-text
 * helpers keep outside text from being read as markup or as mnemonics. A layout of a given width
 * wraps or stays on one line according to the paragraph's line break mode. Each test first calls
 * qtTestApp so that widgets and fonts can be created.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "QtTestApp.h"
#include "ui-kit/AttributedLabel.h"
#include "ui-kit/AttributedTextLayout.h"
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
    // The link run comes first, so its glyphs fill the left part of the label and the plain run
    // fills the right part; the colour and click checks below depend on this order.
    label.setAttributedStringValue(bridge.convertString("<a>WWWW</a> MMMM"));
    label.resize(label.sizeHint());
    label.show();
    QApplication::processEvents();

    const QImage shot = label.grab().toImage();
    shot.save(QString::fromUtf8(BRISQO_GRAB_DIR) + "/attributed-label.png");
    ASSERT_EQ(shot.size(), label.size());
    // The link's red stays in its own (left) half, the black in the other.
    int redLeft = 0, redRight = 0, darkRight = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // Skips background and antialiased edge pixels, so only nearly opaque pixels count as
            // red or dark.
            if (c.alpha() < 200) continue;
            const bool left = x < shot.width() / 2;
            if (c.red() > 200 && c.green() < 60) ++(left ? redLeft : redRight);
            if (!left && c.red() < 60 && c.green() < 60) ++darkRight;
        }
    EXPECT_GT(redLeft, 10);
    EXPECT_EQ(redRight, 0);
    EXPECT_GT(darkRight, 10);

    QSignalSpy links(&label, &AttributedLabel::linkActivated);
    // The first click lands inside the link run and the second near the right edge on plain text.
    // Only the first must emit, so the spy ends with exactly one signal.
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
    // Each ampersand is doubled so that none becomes a keyboard mnemonic: a single one becomes
    // two, and a pair becomes four.
    EXPECT_EQ(mnemonicSafeText("Preview & Send && more"), "Preview && Send &&&& more");
    const QString tip = plainToolTip("<img src=x> & co");
    // The tooltip stays rich text so Qt renders it, but its markup characters are escaped as
    // entities so they show literally.
    EXPECT_TRUE(Qt::mightBeRichText(tip));
    EXPECT_TRUE(tip.contains("&lt;img src=x&gt; &amp; co"));
}

TEST(AttributedTextLayout, LineBreakModesSetLongTextInItsWidth) {
    qtTestApp();
    struct Case {
        LineBreakMode mode;
        bool wraps;
    };
    const Case cases[] = {
        {LineBreakMode::byWordWrapping, true},   {LineBreakMode::byCharWrapping, true},
        {LineBreakMode::byClipping, false},      {LineBreakMode::byTruncatingTail, false},
        {LineBreakMode::byTruncatingHead, false}, {LineBreakMode::byTruncatingMiddle, false},
    };
    for (const Case& c : cases) {
        TagoraBridge bridge;
        ParagraphStyle paragraph;
        paragraph.lineBreakMode = c.mode;
        bridge.setParagraphStyleForTag(paragraph, TagoraBridge::DefaultTag());
        bridge.setFontForTag(openSansWithSize(14), TagoraBridge::DefaultTag());
        bridge.setFontForTag(openSansBoldWithSize(14), "b");
        const AttributedString text = bridge.convertString("Removing <b>Very Long Application Name</b> and its service files");
        // Width 0 lays the text out without a limit, which gives the height of a single line to
        // compare against.
        const qreal oneLine = AttributedTextLayout(text, 0).size().height();
        const AttributedTextLayout narrow(text, 120);
        // At 120 the sentence cannot fit on one line. Wrapping modes must therefore grow taller,
        // clipping and truncating modes must stay one line high, and every mode must keep within
        // the width.
        EXPECT_EQ(narrow.size().height() > oneLine, c.wraps) << int(c.mode);
        EXPECT_LE(narrow.size().width(), 120) << int(c.mode);
    }
}
