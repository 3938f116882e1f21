/*
 * Tests the toolbar controller on a shell fixture whose promotions fake records what the toolbar
 * asks of it. The news button and its badge follow the fake's freshNews flag as notifications are
 * posted, and the badge is placed by newsBadgeOrigin. Clicks on the buttons reach the fake, and
 * category-switch choices pass on to whatever content controller was set. Geometry is compared in
 * Mac coordinates by converting widget rectangles against the view with qtRectFromMac and
 * macRectFromQt. Each fixture test calls load() first, so the view has its full width before
 * anything is measured.
 */
#include <QLabel>
#include <QTest>

#include "ShellFixture.h"
#include "foundation/AppNotification.h"
#include "platform/NotificationCenter.h"
#include "shell/ToolBarVC.h"
#include "ui-kit/ClassicButton.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/MacGeometry.h"
#include "ui-kit/NSViewWindowDraggable.h"

namespace {

// Content controller that answers the ApplicationsContent queries with fixed values and records
// each category type the toolbar forwards, in order, so a test can compare the whole sequence at
// once.
struct RecordingContent : ApplicationsContent {
    std::vector<CategorySwitchElementType> switched;
    int64_t screenState() const override { return 0; }
    bool hasSelectedApp() const override { return false; }
    void showInFinderSelectedApp() override {}
    void onCategorySwitchSelectedType(CategorySwitchInterface*, CategorySwitchElementType type) override {
        switched.push_back(type);
    }
};

class ToolBarVCTest : public ShellTest {
protected:
    // Creates the view and sizes it to 1000 by the toolbar height, so that geometry checks and the
    // grab work against a known width.
    ToolBarView* load() {
        ToolBarView* view = toolbar.view();
        view->resize(1000, ToolBarView::kHeight);
        return view;
    }
    // True only when neither the button nor the badge is hidden; isHidden reads each widget's own
    // flag, not whether an ancestor is shown.
    bool newsShown() const { return !toolbar.m_newsButton->isHidden() && !toolbar.m_newsBadge->isHidden(); }
    ToolBarVC toolbar;
};

TEST(NewsBadgeOriginTest, AQuarterOfTheBadgeSticksOutOverTheCorner) {
    // Per the expected values, each origin is the rect's far corner less three quarters of the
    // badge size, rounded down. For the first case, 900+30-9=921 and 5+30-9=26. For the second,
    // 41.5-9.75=31.75 gives 31, and 20-6.75=13.25 gives 13.
    EXPECT_EQ(newsBadgeOrigin(QRectF(900, 5, 30, 30), QSizeF(12, 12)), QPointF(921, 26));
    EXPECT_EQ(newsBadgeOrigin(QRectF(10.5, 0, 31, 20), QSizeF(13, 9)), QPointF(31, 13));
}

// The flag is set before each post, so the toolbar reads the new value when it handles the
// notification.
TEST_F(ToolBarVCTest, NewsButtonAndBadgeShowOnlyWhileThereAreFreshNews) {
    load();
    EXPECT_FALSE(newsShown());
    EXPECT_TRUE(toolbar.m_newsButton->isHidden());
    EXPECT_TRUE(toolbar.m_newsBadge->isHidden());

    promotions->freshNews = true;
    platform::NotificationCenter::defaultCenter().post(std::string(kNewsHtmlChangedNotificationName));
    EXPECT_TRUE(newsShown());
    EXPECT_FALSE(toolbar.m_newsButton->image().isNull());

    promotions->freshNews = false;
    platform::NotificationCenter::defaultCenter().post(
        std::string(AppNotification::NewsWasMarkedAsReadNotificationName()));
    // isVisibleTo tells whether each widget would show once the view shows, so a widget hidden
    // through an ancestor also counts as not shown.
    EXPECT_FALSE(toolbar.m_newsButton->isVisibleTo(toolbar.view()));
    EXPECT_FALSE(toolbar.m_newsBadge->isVisibleTo(toolbar.view()));
}

TEST_F(ToolBarVCTest, TheBadgeSitsOverTheButtonsTopRightCorner) {
    promotions->freshNews = true;
    ToolBarView* view = load();
    // The button gets the same Mac rect as the first newsBadgeOrigin case, so the badge is
    // expected at (921, 26) once updateNewsButtonAppearance repositions it.
    toolbar.m_newsButton->setGeometry(qtRectFromMac(QRectF(900, 5, 30, 30), *view).toRect());
    toolbar.updateNewsButtonAppearance();
    const QRectF badge = macRectFromQt(QRectF(toolbar.m_newsBadge->geometry()), *view);
    EXPECT_EQ(badge, QRectF(921, 26, 12, 12));
}

TEST_F(ToolBarVCTest, TextsButtonsAndTheSwitchChoice) {
    load();
    EXPECT_EQ(toolbar.m_labelTitle->text(), "Brisqo Pro");
    EXPECT_EQ(toolbar.m_newsButton->toolTip(), "Quorvel News");
    EXPECT_EQ(toolbar.helpDeskButton->toolTip(), "Support");
    EXPECT_EQ(toolbar.supportButton->toolTip(), "Contact Us");
    EXPECT_TRUE(mouseDownCanMoveWindow(toolbar.view()));

    QTest::mouseClick(toolbar.supportButton, Qt::LeftButton);
    QTest::mouseClick(toolbar.helpDeskButton, Qt::LeftButton);
    EXPECT_EQ(promotions->supportShown, 1);
    EXPECT_EQ(promotions->catalogueShown, 1);

    promotions->freshNews = true;
    toolbar.updateNewsButtonAppearance();
    toolbar.newsButtonPressed();
    ASSERT_EQ(promotions->newsShown.size(), 1u);
    const QRect button(toolbar.m_newsButton->mapToGlobal(QPoint(0, 0)), toolbar.m_newsButton->size());
    // The news is expected to open 5 points below the button's bottom-right corner, in global
    // coordinates.
    EXPECT_EQ(promotions->newsShown[0].first, QPoint(button.x() + button.width(), button.y() + button.height() + 5));
    EXPECT_EQ(promotions->newsShown[0].second, QPointF(1, 0));

    RecordingContent content;
    toolbar.setController(&content);
    // With a controller set, the switch choice is passed through to it; a null sender is accepted
    // here.
    toolbar.onCategorySwitchSelectedType(nullptr, CategorySwitchElementType::remains);
    EXPECT_EQ(content.switched, std::vector<CategorySwitchElementType>{CategorySwitchElementType::remains});
}

TEST_F(ToolBarVCTest, GrabIsFortyPointsHighInTheToolbarColour) {
    ToolBarView* view = load();
    const QImage image = grabAt(*view, QSize(1000, 40), "toolbar");
    // The grab is sampled at the top middle and at the bottom-right pixel of the 1000 by 40 image,
    // and both must equal the toolbar colour.
    EXPECT_EQ(image.pixelColor(500, 2).rgb(), toolbarBackgroundColor().toQColor().rgb());
    EXPECT_EQ(image.pixelColor(999, 39).rgb(), toolbarBackgroundColor().toQColor().rgb());
}

}  // namespace
