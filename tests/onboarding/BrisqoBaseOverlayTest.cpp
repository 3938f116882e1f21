// The slide base: the shortcut hint beside the applications list, the
// highlight areas and their pins, and the holes they make.
#include <memory>

#include "OnboardingFixture.h"
#include "onboarding/BrisqoBaseOverlayVC.h"
#include "onboarding/HightlightRectangleOverlayView.h"
#include "onboarding/SlideTextField.h"
#include "strings/OverlayLocalizable.h"

namespace {

class SlideBaseTest : public OnboardingTest {};

// A slide with three areas: one cut as a hole, one left dimmed, and one held
// by its leading edge instead of a left pin.
struct TestSlide : BrisqoBaseOverlayVC {
    TestSlide() { loadFromNibNamed(); }
    std::string nibName() const override { return "TestSlide"; }
    QPointer<HightlightRectangleOverlayView> hole, dimmed, leading;
    QWidget* target = nullptr;

    void buildLayout() override {
        auto* view = new BrisqoBaseOverlayView;
        setOverlayView(view);
        hole = new HightlightRectangleOverlayView(view);
        hole->setLayoutFrame(QRectF(20, 20, 50, 30), FrameSettableOverlayView::PinAll);
        dimmed = new HightlightRectangleOverlayView(view);
        dimmed->setHighlight(false);
        dimmed->setLayoutFrame(QRectF(300, 200, 60, 40), FrameSettableOverlayView::PinAll);
        leading = new HightlightRectangleOverlayView(view);
        leading->setHighlight(false);
        leading->setLayoutFrame(QRectF(200, 20, 50, 30), FrameSettableOverlayView::PinBottom |
                                                             FrameSettableOverlayView::PinWidth |
                                                             FrameSettableOverlayView::PinHeight);
    }
    void _resetOverlayKeyFrames() override {
        BrisqoBaseOverlayVC::_resetOverlayKeyFrames();
        if (hole) hole->setFrameFromView(target);
    }
};

TEST_F(SlideBaseTest, TheHintSitsBesideTheListFollowsItAndHidesWithoutOne) {
    std::unique_ptr<QWidget> window(makeHost(QSize(600, 400), Qt::white));
    auto* list = new QWidget(window.get());
    list->setGeometry(0, 50, 250, 300);
    window->show();
    TestSlide slide;
    ASSERT_NE(slide.overlayView()->shortcutTextField(), nullptr);
    EXPECT_EQ(slide.overlayView()->shortcutTextField()->attributedStringValue().utf8(),
              "Use Ctrl+/ shortcut to view the panel");  // the key this platform uses
    slide.showOverlayOnViewAnimated(window.get(), false);
    EXPECT_FALSE(slide.overlayView()->shortcutTextField()->isVisible());
    EXPECT_TRUE(slide.overlayView()->rectsToHighlightDict().empty());

    slide.setAppsListView(list);
    slide.showOverlayOnViewAnimated(window.get(), false);
    AttributedLabel* hint = slide.overlayView()->shortcutTextField();
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->geometry().topLeft(), QPoint(295, 47));
    EXPECT_EQ(hint->geometry().right() + 1, 500);  // 100 from the right edge
    // The list's rectangle places the hint but is never a hole.
    const QImage image = grabAt(*window, QSize(600, 400), "SlideBaseHint");
    EXPECT_FALSE(near(pixelAt(image, 120, 200), Qt::white, 20));

    list->setGeometry(0, 80, 300, 300);
    window->resize(700, 450);
    platform::drainMainQueue();
    EXPECT_EQ(hint->geometry().topLeft(), QPoint(345, 77));
}

TEST_F(SlideBaseTest, HighlightedAreasBecomeHolesAndAnAreaWithHighlightOffStaysDimmed) {
    std::unique_ptr<QWidget> window(makeHost(QSize(400, 300), Qt::white));
    auto* control = new QWidget(window.get());
    control->setGeometry(40, 60, 80, 30);
    window->show();
    TestSlide slide;
    slide.target = control;
    slide.showOverlayOnViewAnimated(window.get(), false);
    EXPECT_EQ(slide.hole->geometry(), QRect(40, 60, 80, 30));
    const QImage image = grabAt(*window, QSize(400, 300), "SlideBaseAreas");
    EXPECT_TRUE(near(pixelAt(image, 80, 75), Qt::white));
    const QRect dimmed = slide.dimmed->geometry();
    EXPECT_TRUE(slide.dimmed->isVisible());
    EXPECT_FALSE(near(pixelAt(image, dimmed.center().x(), dimmed.center().y()), Qt::white, 40));
}

TEST_F(SlideBaseTest, SetFrameRectChangesOnlyThePinnedValues) {
    std::unique_ptr<QWidget> window(makeHost(QSize(400, 300), Qt::white));
    TestSlide slide;
    slide.showOverlayOnViewAnimated(window.get(), false);
    slide.hole->setFrameRect(QRectF(40, 20, 100, 30));
    EXPECT_EQ(slide.hole->macFrame(), QRectF(40, 20, 100, 30));
    EXPECT_EQ(slide.hole->geometry(), QRect(40, 250, 100, 30));  // Qt's y from the top

    // Without a left pin the area keeps its horizontal place.
    slide.leading->setFrameRect(QRectF(40, 60, 120, 44));
    EXPECT_EQ(slide.leading->macFrame(), QRectF(200, 60, 120, 44));
    // No view, or no superview: nothing changes.
    slide.leading->setFrameFromView(nullptr);
    EXPECT_EQ(slide.leading->macFrame(), QRectF(200, 60, 120, 44));
    HightlightRectangleOverlayView orphan;
    orphan.setLayoutFrame(QRectF(1, 2, 3, 4), FrameSettableOverlayView::PinAll);
    orphan.setFrameFromView(window.get());
    EXPECT_EQ(orphan.macFrame(), QRectF(1, 2, 3, 4));
}

}  // namespace

namespace {

// A slide's text stands on a dark plate, so the interface's own text, which
// the dimming lets show through, does not run into it.
TEST_F(SlideBaseTest, SlideTextStandsOnADarkPlateOverTheLiveInterface) {
    QWidget host;
    host.resize(400, 120);
    host.setAutoFillBackground(true);
    QPalette white = host.palette();
    white.setColor(QPalette::Window, Qt::white);
    host.setPalette(white);
    QFont font = host.font();
    font.setPixelSize(20);
    auto* text = new SlideTextField(&host, "title", font);
    text->setStringValue("Applications");
    text->placeAt(QPointF(10, 10), 380);
    host.show();
    const QImage image = host.grab().toImage();
    const QRect plate = text->geometry();
    ASSERT_FALSE(plate.isEmpty());
    // Inside the plate, away from its rounded corners and the letters' ink
    // (white), the backing is dark: the white host does not show.
    const QColor inside = image.pixelColor(QPoint(plate.center().x(), plate.bottom() - 1) * image.devicePixelRatio());
    EXPECT_LT(inside.lightness(), 80) << inside.name().toStdString();
    const QColor outside = image.pixelColor(QPoint(plate.right() + 5, plate.center().y()) * image.devicePixelRatio());
    EXPECT_EQ(outside, QColor(Qt::white));
}

}  // namespace
