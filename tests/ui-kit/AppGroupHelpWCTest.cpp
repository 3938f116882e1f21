#include <gtest/gtest.h>

#include <QTest>

#include "support/WindowActivation.h"

#include "QtTestApp.h"
#include "TestClock.h"
#include "UiKitFixture.h"
#include "platform/FileChangeLock.h"
#include "strings/SelectedFilesLocalizable.h"
#include "ui-kit/AppGroupHelpWC.h"
#include "ui-kit/ScreenArea.h"

namespace {

class AppGroupHelpWCTest : public ::testing::Test {
protected:
    // One large screen, whatever the platform under the tests has.
    void SetUp() override {
        qtTestApp();
        setScreensForTesting({{QRect(0, 0, 1920, 1080), QRect(0, 25, 1920, 1055)}});
    }
    void TearDown() override {
        AppGroupHelpWC::resetForTesting();
        setScreensForTesting({});
    }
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
    AppGroupHelpWC::showControllerAtPositionWithMessage(QPoint(700, 300), longer);
    EXPECT_EQ(help.window()->windowOpacity(), 1.0);  // no second fade-in
    EXPECT_EQ(help.messageLabel()->text().toStdString(), longer);
    EXPECT_EQ(help.messageLabel()->textFormat(), Qt::PlainText);
    EXPECT_FALSE(help.closeButton()->icon().isNull());
    frame = help.window()->geometry();
    EXPECT_GT(frame.width(), shortWidth);
    EXPECT_EQ(frame.x() + frame.width(), 735);
    EXPECT_EQ(frame.y() + frame.height(), 265);
    help.window()->grab().toImage().save(QStringLiteral(BRISQO_GRAB_DIR "/help-popup.png"));
    EXPECT_FALSE(help.window()->grab().isNull());
}

// A long explanation (a long path, the holder of a lock, what to do) wraps
// at a readable width, the popup grows in height for it, and it lies wholly
// on the screen that holds its point: beside the point where that fits,
// else moved only as far as the screen's edge makes it.
TEST_F(AppGroupHelpWCTest, ALongMessageWrapsAndThePopupLiesOnTheScreenOfItsPoint) {
    // What the review shows for a Dock tile that another run's lock kept.
    const platform::FileChangeLockHolder holder{1234, "brisqo-remove"};
    const std::string dockPlist = "/Users/tester/Library/Preferences/com.apple.dock.plist";
    const std::string dockLocked =
        "The Dock tile of /Applications/Productivity Suites/Northwind Office Automation Companion.app was not "
        "removed: the Dock's list cannot be locked: " + dockPlist + " is held by " + holder.describe() +
        " and was left as it is, after 60 seconds of waiting\n" + SelectedFilesLocalizable::manualRemoveMessageForDocItem();
    // A path with no space to break at.
    const std::string unbroken =
        "/Users/tester/Library/Application_Support/com.example.northwind.office-automation-companion.helper/"
        "Caches/com.example.northwind.office-automation-companion.helper.db";
    const std::vector<ScreenForTesting> laptop = {{QRect(0, 0, 1366, 768), QRect(0, 25, 1366, 743)},
                                                  {QRect(1366, 0, 1920, 1080), QRect(1366, 0, 1920, 1050)}};
    const std::vector<ScreenForTesting> narrow = {{QRect(0, 0, 320, 480), QRect(0, 0, 320, 480)}};
    struct Case {
        const char* what;
        std::vector<ScreenForTesting> screens;
        QPoint point;
        QRect area;      // where the popup must lie
        bool besidePoint;  // where the popup fits, its place beside the point
    };
    const Case cases[] = {
        {"room all round", laptop, QPoint(900, 500), laptop[0].available, true},
        {"near the left edge", laptop, QPoint(40, 500), laptop[0].available, false},
        {"near the top", laptop, QPoint(900, 60), laptop[0].available, false},
        {"in the bottom right corner", laptop, QPoint(1360, 765), laptop[0].available, false},
        {"at the left of the second screen", laptop, QPoint(1380, 500), laptop[1].available, false},
        {"on a narrow screen", narrow, QPoint(200, 300), narrow[0].available, false},
    };
    auto& help = AppGroupHelpWC::sharedController();
    for (const auto& message : {dockLocked, unbroken}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ": " + message.substr(0, 40));
            setScreensForTesting(c.screens);
            AppGroupHelpWC::showControllerAtPositionWithMessage(c.point, std::string("Help"));
            const int oneLine = help.window()->height();
            AppGroupHelpWC::showControllerAtPositionWithMessage(c.point, message);
            const QRect frame = help.window()->geometry();
            const WrappingLabel* label = help.messageLabel();
            EXPECT_TRUE(c.area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                                << frame.height();
            EXPECT_LE(label->width(), AppGroupHelpWC::kReadableWidth);
            EXPECT_GE(label->lineCountForWidth(label->width()), 2);
            EXPECT_GT(frame.height(), oneLine);
            // Every wrapped line shows: the label is as tall as its lines.
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
            // Each edge keeps its place beside the point unless the screen's
            // edge stops it there.
            const int right = frame.x() + frame.width(), bottom = frame.y() + frame.height();
            const int areaRight = c.area.x() + c.area.width(), areaBottom = c.area.y() + c.area.height();
            const bool besideX = right == c.point.x() + AppGroupHelpWC::kOffset;
            const bool besideY = bottom == c.point.y() - AppGroupHelpWC::kOffset;
            EXPECT_TRUE(besideX || frame.x() == c.area.x() || right == areaRight);
            EXPECT_TRUE(besideY || frame.y() == c.area.y() || bottom == areaBottom);
            if (c.besidePoint) {
                EXPECT_TRUE(besideX);
                EXPECT_TRUE(besideY);
            }
        }
    }
    setScreensForTesting(laptop);
    AppGroupHelpWC::showControllerAtPositionWithMessage(QPoint(40, 500), dockLocked);
    help.window()->grab().toImage().save(QStringLiteral(BRISQO_GRAB_DIR "/help-popup-long.png"));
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

TEST_F(AppGroupHelpWCTest, ItOpensWithTheFocusSoThatAClickOnItsWindowClosesItAndTheNextOneOpensIt) {
    QWidget opener;
    opener.resize(600, 400);
    opener.show();
    ASSERT_TRUE(activateAndWait(&opener));
    for (int press = 0; press < 3; ++press) {
        SCOPED_TRACE(press);
        AppGroupHelpWC::showControllerAtPositionWithMessage(QPoint(100, 100), std::string("Help"));
        ASSERT_TRUE(QTest::qWaitForWindowActive(help.window(), 10000));
        ASSERT_TRUE(activateAndWait(&opener));
        EXPECT_FALSE(help.window()->isVisible());
        clock.advance(AppGroupHelpWC::kResignDelaySeconds);
        EXPECT_FALSE(help.visible());
    }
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
