// The scan-summary slide: its real and fake modes, the switch on the right
// panel's notification, the copy of the summary and its refresh.
#include <memory>

#include <QPointer>

#include "OnboardingFixture.h"
#include "TestClock.h"
#include "catalogue/AppsListManager.h"
#include "foundation/AppNotification.h"
#include "lists/ScanResultInfoViewController.h"
#include "onboarding/PreviewSummaryScanResultsTabOverlayVC.h"
#include "ui-kit/ColoredView.h"
#include "ui-kit/MacGeometry.h"

namespace {

class PreviewSummarySlideTest : public OnboardingTest {
protected:
    PreviewSummarySlideTest() {
        AppsListManager::resetForTesting();
        window.reset(makeHost(QSize(1000, 637), Qt::white));
        list = new QWidget(window.get());
        list->setGeometry(0, 40, 380, 597);
        summary = new QWidget(window.get());
        summary->setGeometry(440, 180, 500, 318);
        window->show();
        slide = std::make_unique<PreviewSummaryScanResultsTabOverlayVC>();
        slide->setAppsListView(list);
        slide->showResultsViewGettingBlock = [this]() -> QWidget* { return summaryShown ? summary : nullptr; };
    }
    ~PreviewSummarySlideTest() override {
        slide.reset();
        window.reset();
        AppsListManager::resetForTesting();
    }

    void expectRealMode() {
        EXPECT_FALSE(slide->isFakeMode());
        EXPECT_TRUE(slide->baseRectangleView()->highlight());
        EXPECT_EQ(slide->baseRectangleView()->geometry(), summary->geometry());
        EXPECT_TRUE(slide->arrowtrailingConstraintToTheView.active);
        EXPECT_TRUE(slide->arrowConstraintToTheView.active);
        EXPECT_FALSE(slide->arrowTrailingConstraintToTheFakeView.active);
        EXPECT_FALSE(slide->arrowToFakeViewVerticalConstraint.active);
        // The arrow's right edge 10 into the summary, its centre 30 above its top.
        EXPECT_EQ(slide->arrow()->geometry().right() + 1, summary->geometry().left() + 10);
        EXPECT_EQ(QRectF(slide->arrow()->geometry()).center().y(), summary->geometry().top() - 30);
    }
    void expectFakeMode() {
        EXPECT_TRUE(slide->isFakeMode());
        EXPECT_FALSE(slide->baseRectangleView()->highlight());
        // From the list's right edge to the slide's, 76 less tall than the slide.
        EXPECT_EQ(slide->baseRectangleView()->macFrame(), QRectF(380, 0, 620, 637 - 76));
        EXPECT_FALSE(slide->arrowtrailingConstraintToTheView.active);
        EXPECT_FALSE(slide->arrowConstraintToTheView.active);
        EXPECT_TRUE(slide->arrowTrailingConstraintToTheFakeView.active);
        EXPECT_TRUE(slide->arrowToFakeViewVerticalConstraint.active);
    }

    std::unique_ptr<QWidget> window;
    QWidget* list = nullptr;
    QWidget* summary = nullptr;
    bool summaryShown = true;
    std::unique_ptr<PreviewSummaryScanResultsTabOverlayVC> slide;
};

TEST_F(PreviewSummarySlideTest, PointsAtThePanelsSummaryOrAtItsOwnCopyAndSwitchesOnThePanelsNotification) {
    slide->showOverlayOnViewAnimated(window.get(), false);
    expectRealMode();
    const QImage real = grabAt(*window, QSize(1000, 637), "PreviewSummaryReal");
    EXPECT_TRUE(near(pixelAt(real, 690, 340), Qt::white));

    summaryShown = false;
    platform::NotificationCenter::defaultCenter().post(
        std::string(kOverlayNotificationsShowResultsViewStateChangedNotificationName));
    expectFakeMode();
    QWidget* copy = slide->scanResultsController()->view();
    const QRect copyFrame(copy->mapTo(window.get(), QPoint(0, 0)), copy->size());
    EXPECT_EQ(slide->arrow()->geometry().right() + 1, copyFrame.left() - 4);
    EXPECT_EQ(QRectF(slide->arrow()->geometry()).center().y(), QRectF(copyFrame).center().y());
    grabAt(*window, QSize(1000, 637), "PreviewSummaryFake");

    summaryShown = true;
    platform::NotificationCenter::defaultCenter().post(
        std::string(kOverlayNotificationsShowResultsViewStateChangedNotificationName));
    expectRealMode();
    // The constants stay the same in both modes.
    EXPECT_EQ(slide->arrowtrailingConstraintToTheView.constant, 10);
    EXPECT_EQ(slide->arrowTrailingConstraintToTheFakeView.constant, -4);
    EXPECT_EQ(slide->arrowConstraintToTheView.constant, -30);
    EXPECT_EQ(slide->arrowToFakeViewVerticalConstraint.constant, 0);
}

TEST_F(PreviewSummarySlideTest, WithoutTheListTheFakeModeLeavesTheAreaWhereItWas) {
    summaryShown = false;
    slide->setAppsListView(nullptr);
    const QRectF before = slide->baseRectangleView()->macFrame();
    slide->showOverlayOnViewAnimated(window.get(), false);
    EXPECT_TRUE(slide->isFakeMode());
    EXPECT_FALSE(slide->baseRectangleView()->highlight());
    EXPECT_EQ(slide->baseRectangleView()->macFrame(), before);
}

TEST_F(PreviewSummarySlideTest, TheCopyIsAWhiteSummaryCentredInItsBackdropWithoutThePointingHand) {
    ScanResultInfoViewController* copy = slide->scanResultsController();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->pointingHandCursorEnabled());
    QWidget* view = copy->view();
    ASSERT_EQ(view->parentWidget(), slide->scanBGView());
    const QRectF mac = macRectFromQt(QRectF(view->geometry()), *slide->scanBGView());
    EXPECT_EQ(mac.size(), QSizeF(500, 318));
    EXPECT_EQ(mac.center().x(), slide->scanBGView()->width() / 2.0);
    EXPECT_EQ(mac.y(), 38);
    ASSERT_NE(copy->background(), nullptr);
    EXPECT_EQ(copy->background()->backgoundColor(), Color::white());
    // The copy is filled at once and refreshed on the process clock.
    EXPECT_TRUE(copy->data().has_value());
}

// The copy of the summary follows the lists every second on the process
// clock while the slide is up, and the refresh goes with the slide.
TEST_F(PreviewSummarySlideTest, TheRefreshEndsWithTheSlide) {
    TestClock clock;
    // Made on this clock, so that its refresh runs on it.
    slide = std::make_unique<PreviewSummaryScanResultsTabOverlayVC>();
    slide->setAppsListView(list);
    slide->showResultsViewGettingBlock = [this]() -> QWidget* { return summaryShown ? summary : nullptr; };
    summaryShown = false;
    slide->showOverlayOnViewAnimated(window.get(), false);
    ASSERT_TRUE(slide->isFakeMode());
    ScanResultInfoViewController* copy = slide->scanResultsController();
    ASSERT_TRUE(copy && copy->data());
    // A scan starts: its sizes are still coming, which the copy shows once
    // refreshed.
    EXPECT_TRUE(copy->data()->appsSizeIsCalculated);
    AppsListManager::GetInstance().setIsScanning(true);
    EXPECT_TRUE(copy->data()->appsSizeIsCalculated) << "not before the next refresh";
    clock.advance(PreviewSummaryScanResultsTabOverlayVC::kRefreshInterval);
    EXPECT_FALSE(copy->data()->appsSizeIsCalculated);
    AppsListManager::GetInstance().setIsScanning(false);

    QPointer<QWidget> copyView = copy->view();
    slide.reset();
    EXPECT_TRUE(copyView.isNull()) << "the copy goes with the slide";
    clock.advance(3 * PreviewSummaryScanResultsTabOverlayVC::kRefreshInterval);  // nothing left to call
}

}  // namespace
