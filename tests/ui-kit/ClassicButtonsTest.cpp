/*
 * Exercises the classic button family under a Qt application that uses the test image bundle. It
 * checks which checkbox images a state selects, and that disabled buttons drop presses yet keep
 * their look or their hover image. It also checks that link titles and greyed titles keep their
 * attributes, and how a blinking button's alpha animation behaves as it is shown and hidden under
 * a test clock. Small helpers send enter and leave events directly and build solid images that
 * tell hover images apart.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>

#include "QtTestApp.h"
#include "TestClock.h"
#include "UiKitFixture.h"
#include "ui-kit/ClassicButtonClasses.h"
#include "ui-kit/ImageLibrary.h"

namespace {

class ClassicButtonsTest : public ::testing::Test {
protected:
    void SetUp() override { qtTestApp(); }
    UiKitBundle bundle;
};

void enter(QWidget& w) {
    // Sends the event straight to the widget, so hover handling runs without a real pointer or a
    // shown window.
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&w, &event);
}

void leave(QWidget& w) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&w, &event);
}

// Makes an 8 by 8 image of one colour. Two different colours give images that compare unequal,
// which is enough to tell which image a button shows.
QImage filled(QColor colour) {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

}  // namespace

TEST_F(ClassicButtonsTest, CheckBoxImagesByState) {
    const QImage off = imageNamed("checkbox0"), on = imageNamed("checkbox1"), mixed = imageNamed("checkbox2");
    ASSERT_FALSE(off.isNull());
    ASSERT_FALSE(mixed.isNull());
    struct Case {
        int64_t state;
        int buttonState;
        QImage image;
    };
    // State 1 gives button state 1 with the off image, and the checked look comes from the
    // alternate image. State -1 gives button state 0 with the mixed image. Every case keeps the on
    // image as the alternate.
    const Case cases[] = {{1, 1, off}, {0, 0, off}, {-1, 0, mixed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        ClassicButton box;
        setCustomCheckboxImageBasedOnState(box, c.state);
        EXPECT_EQ(box.state(), c.buttonState);
        EXPECT_EQ(box.image(), c.image);
        EXPECT_EQ(box.alternateImage(), on);
    }
    ClassicButton box;
    setCustomCheckboxImageBasedOnState(box, 1);
    // State 2 is none of 1, 0 or -1. The checks below show the box keeps what state 1 set, so an
    // unknown value leaves it unchanged.
    setCustomCheckboxImageBasedOnState(box, 2);
    EXPECT_EQ(box.state(), 1);
    EXPECT_EQ(box.image(), off);
    EXPECT_EQ(box.alternateImage(), on);
}

TEST_F(ClassicButtonsTest, DisabledWhiteTitleButtonIgnoresPressesAndDragsButKeepsItsLook) {
    WhiteTitleButton button;
    button.resize(80, 24);
    button.setTitle("Removed");
    button.setColor(Color::fromRgb255(10, 160, 90));
    const AttributedString look = button.attributedTitle();
    EXPECT_EQ(look.attributesAt(0).foregroundColor, Color::fromRgb255(10, 160, 90));
    // The title carries the chosen colour and a baseline offset of 2 at its first character.
    EXPECT_EQ(look.attributesAt(0).baselineOffset, 2.0f);

    button.setDisabled(true);
    QSignalSpy pressed(&button, &QAbstractButton::pressed), clicked(&button, &QAbstractButton::clicked);
    // A press, drag and release on a disabled button must emit neither pressed nor clicked. Its
    // title attributes must also stay as they were, so disabling does not grey the look.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(&button, QPoint(20, 12));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(20, 12));
    EXPECT_EQ(pressed.count(), 0);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(button.attributedTitle().attributesAt(0), look.attributesAt(0));

    button.setDisabled(false);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(ClassicButtonsTest, DisabledTrackingButtonStillChangesItsImageOnHover) {
    ButtonWithTrackingArea button;
    button.resize(14, 14);
    const QImage main = filled(Qt::red), hovered = filled(Qt::darkRed);
    button.setMainImage(main);
    button.setHoveredImage(hovered);
    enter(button);
    // Before setTrackingEnabled the enter event is ignored and no image is shown at all, even
    // though both images are set.
    EXPECT_FALSE(button.hovered()) << "no look before tracking is on";
    EXPECT_TRUE(button.image().isNull());

    button.setTrackingEnabled(true);
    // The button is disabled only after tracking is on. Hover still swaps to the hovered image and
    // back to the main one on leave, while clicks stay blocked until it is enabled again.
    button.setDisabled(true);
    enter(button);
    EXPECT_TRUE(button.hovered());
    EXPECT_EQ(button.image(), hovered);
    leave(button);
    EXPECT_FALSE(button.hovered());
    EXPECT_EQ(button.image(), main);

    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(7, 7));
    EXPECT_EQ(clicked.count(), 0);
    button.setDisabled(false);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(7, 7));
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(ClassicButtonsTest, LinkButtonKeepsColourAndUnderlineAfterATitleChange) {
    DarkBlueUnderlineTitleButton link;
    // The second, longer title contains a non-ASCII character. It checks that setTitle builds one
    // run over the whole new text rather than keeping the old run's length.
    for (const char* title : {"Support", "Ein längerer Titel"}) {
        SCOPED_TRACE(title);
        link.setTitle(title);
        const AttributedString& t = link.attributedTitle();
        ASSERT_EQ(t.runs().size(), 1u) << "one look over the whole title";
        EXPECT_EQ(t.runs()[0].attributes.foregroundColor, DarkBlueUnderlineTitleButton::linkColor());
        EXPECT_EQ(t.runs()[0].attributes.underlineStyle, kUnderlineStyleSingle);
    }
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(ClassicButtonsTest, GreyingCellGreysOnlyTheSystemTitleColour) {
    EnableButtonCell cell;
    cell.setTitle("Show");
    // Index 3 is the last character of the four-letter title, so the grey covers the whole title
    // while the text stays the same.
    EXPECT_EQ(cell.titleToDraw().attributesAt(3).foregroundColor, EnableButtonCell::disabledControlTextColor());
    EXPECT_EQ(cell.titleToDraw().string(), QString("Show"));

    AttributedString custom = cell.attributedTitle();
    TextAttributes red;
    red.foregroundColor = Color{1, 0, 0, 1};
    // A colour set by the caller replaces the system title colour, and titleToDraw then leaves it
    // as it is instead of greying it.
    custom.addAttributes(0, custom.string().size(), red);
    cell.setAttributedTitle(custom);
    EXPECT_EQ(cell.titleToDraw().attributesAt(0).foregroundColor, red.foregroundColor);
}

TEST_F(ClassicButtonsTest, HidingABlinkingButtonLetsTheFadeEndAndStartsNoOther) {
    TestClock clock;
    BlinkingButton button;
    button.resize(30, 20);
    // Creating or resizing the button does not start blinking; only setVisible(true) does.
    EXPECT_FALSE(button.isBlinking()) << "blinks only once shown through setVisible";

    button.setVisible(true);
    EXPECT_TRUE(button.isBlinking());
    EXPECT_DOUBLE_EQ(button.alphaValue(), 0.3);
    // Three quarters of a second into the fade, the presented alpha lies strictly between the
    // resting 0.3 and full 1.
    clock.advance(0.75);
    EXPECT_GT(button.presentedAlpha(), 0.3);
    EXPECT_LT(button.presentedAlpha(), 1.0);

    button.setVisible(false);
    EXPECT_FALSE(button.isBlinking());
    EXPECT_TRUE(button.isFading());
    clock.advance(0.75);
    // Advancing 0.75 and then 0.1 takes the running fade past its end. Hiding lets that fade
    // finish at 0.3 instead of cutting it off.
    clock.advance(0.1);
    EXPECT_FALSE(button.isFading());
    EXPECT_DOUBLE_EQ(button.presentedAlpha(), 0.3);
    for (int i = 0; i < 3; ++i) clock.advance(1.0);
    EXPECT_DOUBLE_EQ(button.alphaValue(), 0.3) << "no fade back after hiding";
    EXPECT_FALSE(button.isFading());

    // Shown again: the next fade goes back to 1 at once, and every 2 s after.
    button.setVisible(true);
    // When shown again, the alpha jumps to 1 at once and returns to 0.3 after 2 seconds, so
    // blinking resumes with its period.
    EXPECT_DOUBLE_EQ(button.alphaValue(), 1.0);
    clock.advance(2.0);
    EXPECT_DOUBLE_EQ(button.alphaValue(), 0.3);
}
