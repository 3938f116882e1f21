/*
 * Tests PopoverWithMessage. A known message key is shown as its localized description, and any
 * other text appears exactly as written, always as plain text. While the popover is open it takes
 * every key, and only Escape closes it. It opens under its button, kept inside the window near the
 * window's edge and centred under the button otherwise.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "QtTestApp.h"
#include "strings/AppModelLocalizable.h"
#include "strings/ExtensionsLocalizable.h"
#include "ui-kit/PopoverWithMessage.h"

namespace {
class PopoverWithMessageTest : public ::testing::Test {
protected:
    void SetUp() override { qtTestApp(); }
};
}  // namespace

TEST_F(PopoverWithMessageTest, KeysShowTheirDescriptionsAndOtherTextsStandAsWritten) {
    struct Case {
        std::string message;
        std::string shown;
    };
    // Each known key maps to its own localized text: "Caches" to the group description for type 8
    // and "Executables" to the one for type 0. The last message is not a key, so it comes back
    // unchanged.
    for (const Case& c : {Case{"Caches", AppModelLocalizable::localizedDependenciesGroupDescriptionForType(8)},
                          Case{"Executables", AppModelLocalizable::localizedDependenciesGroupDescriptionForType(0)},
                          Case{"Supported Document Types", AppModelLocalizable::supportedFileTypesGroupDescription()},
                          Case{"Item is part of application", ExtensionsLocalizable::sandboxedLoginItemCantBeRemovedMessage()},
                          Case{"A long explanation with 100% <b>bold</b> & more", "A long explanation with 100% <b>bold</b> & more"}}) {
        SCOPED_TRACE(c.message);
        auto popover = PopoverWithMessage::CreateWithMessage(c.message);
        ASSERT_TRUE(popover);
        EXPECT_EQ(popover->messageField()->text().toStdString(), c.shown);
        // Plain text keeps "<b>" and "&" literal instead of reading them as rich text.
        EXPECT_EQ(popover->messageField()->textFormat(), Qt::PlainText);
        if (c.message != c.shown) {
            EXPECT_NE(popover->messageField()->text().toStdString(), c.message) << "a key is never shown";
        }
    }
    // The table of known keys has 20 entries.
    EXPECT_EQ(PopoverWithMessage::descriptionTable().size(), 20u);
}

TEST_F(PopoverWithMessageTest, EscapeClosesOtherKeysAreConsumed) {
    auto popover = PopoverWithMessage::CreateWithMessage(
        "These files belong to the application and are removed together with it. Untick them to keep them.");
    QWidget button;
    button.resize(20, 20);
    button.show();
    popover->showRelativeToView(&button);
    QWidget* window = popover->popover();
    ASSERT_TRUE(window->isVisible());
    // This long message gives a popup of 404 x 75.
    EXPECT_EQ(window->size(), QSize(404, 75));
    // A picture of the popover is written to the build's grab directory. Nothing here compares
    // against it.
    window->grab().toImage().save(QStringLiteral(BRISQO_GRAB_DIR "/popover.png"));

    for (auto key : {Qt::Key_Return, Qt::Key_A, Qt::Key_Space}) {
        // Sending each key straight to the popup and finding it accepted while the popup stays
        // open shows that the key was consumed rather than passed on.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(window, &press);
        EXPECT_TRUE(press.isAccepted());
        EXPECT_TRUE(window->isVisible());
    }
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

// An information button at the window's right edge: the popover stays inside
// the window; one in the middle stands centred under its button.
TEST_F(PopoverWithMessageTest, NearTheWindowsEdgeThePopoverStaysInsideTheWindow) {
    QWidget window;
    window.setGeometry(100, 100, 1000, 697);
    auto* edge = new QWidget(&window);
    // At x 976 a 20-wide button sits near the right edge of the 1000-wide window, so a popover
    // centred under it would reach beyond the window.
    edge->setGeometry(976, 300, 20, 20);
    auto* middle = new QWidget(&window);
    middle->setGeometry(488, 300, 20, 20);
    window.show();
    QApplication::processEvents();
    // The window's rectangle in global coordinates, which is what the popover's position is
    // compared against.
    const QRect frame(window.mapToGlobal(QPoint(0, 0)), window.size());
    for (QWidget* button : {edge, middle}) {
        SCOPED_TRACE(button->x());
        auto popover = PopoverWithMessage::CreateWithMessage("Caches");
        popover->showRelativeToView(button);
        const QRect placed(popover->popover()->pos(), popover->popover()->size());
        // Within the few pixels the offscreen platform adds to a popup's frame
        // (unmoved, the edge's popover would end some 90 beyond the window).
        EXPECT_GE(placed.left(), frame.left() - 2);
        EXPECT_LE(placed.right(), frame.right() + 2) << placed.x() << " " << placed.width();
        // The popover's top sits at the button's bottom, which is y 20 in the button's own
        // coordinates.
        EXPECT_NEAR(placed.top(), button->mapToGlobal(QPoint(0, 20)).y(), 2);
        if (button == middle) {
            // Only the middle button's popover has to be centred, on the button's centre at x 10.
            EXPECT_NEAR(placed.center().x(), button->mapToGlobal(QPoint(10, 0)).x(), 3);
        }
    }
}
