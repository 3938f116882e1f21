#include <gtest/gtest.h>

#include "QtTestApp.h"
#include "TestClock.h"
#include "UiKitFixture.h"
#include "ui-kit/AppGroupHelpWC.h"

namespace {

class AppGroupHelpWCTest : public ::testing::Test {
protected:
    void SetUp() override { qtTestApp(); }
    void TearDown() override { AppGroupHelpWC::resetForTesting(); }
    TestClock clock;
    UiKitBundle bundle;
    // The popup is a window: the application comes first.
    AppGroupHelpWC& help = (qtTestApp(), AppGroupHelpWC::sharedController());
};

TEST_F(AppGroupHelpWCTest, ShowingAgainMovesItAndReplacesTheTextWithoutFadingInAgain) {
    EXPECT_FALSE(AppGroupHelpWC::sharedController().visible());
    AppGroupHelpWC::showControllerAtPositionWithMessage(QPoint(500, 400), std::nullopt);
    EXPECT_FALSE(help.visible());

    AppGroupHelpWC::showControllerAtPositionWithMessage(QPoint(500, 400), std::string("Short"));
    ASSERT_TRUE(help.visible());
    EXPECT_TRUE(help.window()->isVisible());
    EXPECT_EQ(help.window()->windowOpacity(), 0.0);
    clock.advance(AppGroupHelpWC::kFadeInSeconds);
    EXPECT_EQ(help.window()->windowOpacity(), 1.0);
    // Right edge 35 right of the point, bottom edge 35 above it.
    QRect frame = help.window()->geometry();
    EXPECT_EQ(frame.x() + frame.width(), 535);
    EXPECT_EQ(frame.y() + frame.height(), 365);
    const int shortWidth = frame.width();

    const std::string longer = "To remove Login Item go to System Preferences \u2192 Users & Groups \u2192 Login Items";
    AppGroupHelpWC::showControllerAtPositionWithMessage(QPoint(300, 200), longer);
    EXPECT_EQ(help.window()->windowOpacity(), 1.0);  // no second fade-in
    EXPECT_EQ(help.messageLabel()->text().toStdString(), longer);
    EXPECT_EQ(help.messageLabel()->textFormat(), Qt::PlainText);
    EXPECT_FALSE(help.closeButton()->icon().isNull());
    frame = help.window()->geometry();
    EXPECT_GT(frame.width(), shortWidth);
    EXPECT_EQ(frame.x() + frame.width(), 335);
    EXPECT_EQ(frame.y() + frame.height(), 165);
    help.window()->grab().toImage().save(QStringLiteral(BRISQO_GRAB_DIR "/help-popup.png"));
    EXPECT_FALSE(help.window()->grab().isNull());
}

TEST_F(AppGroupHelpWCTest, AClickOnTheOpenerClosesItAndTheNextClickOpensIt) {
    auto openerClicked = [] { AppGroupHelpWC::showControllerAtPositionWithMessage(QPoint(100, 100), std::string("Help")); };
    openerClicked();
    ASSERT_TRUE(help.window()->isVisible());
    // The click on the opener takes the focus from the popup first.
    help.window()->windowDidResign();
    openerClicked();
    EXPECT_FALSE(help.window()->isVisible());
    clock.advance(AppGroupHelpWC::kResignDelaySeconds);
    EXPECT_FALSE(help.visible());
    openerClicked();
    EXPECT_TRUE(help.window()->isVisible());
}

TEST_F(AppGroupHelpWCTest, TheCloseButtonFadesItOut) {
    AppGroupHelpWC::showControllerAtPositionWithMessage(QPoint(100, 100), std::string("Help"));
    help.closeButton()->click();
    EXPECT_TRUE(help.visible());
    clock.advance(AppGroupHelpWC::kFadeOutSeconds);
    EXPECT_FALSE(help.visible());
    EXPECT_FALSE(help.window()->isVisible());
}

}  // namespace
