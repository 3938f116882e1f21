/*
 * Runs an onboarding slide that either cuts a hole over the application panel's real summary view
 * or, when that view is absent, dims the area right of the apps list and shows a live copy of the
 * summary there. awakeFromNib sets the texts, installs the copy, starts a periodic refresh and
 * observes the show-results state notification, which re-runs resetOverlayKeyFrames.
 * _resetOverlayKeyFrames picks the mode, sets the area's frame and the real target, and calls
 * switchToFakeView. switchToFakeView flips visibility and the active arrow rules, then relays out
 * the view. layoutTexts, the view's layout hook, places the backdrop, the title, the arrow and the
 * summary text from those rules.
 */
#include "onboarding/PreviewSummaryScanResultsTabOverlayVC.h"

#include <QPainterPath>
#include <QRegion>
#include <algorithm>

#include "foundation/AppNotification.h"
#include "lists/ScanResultInfoViewController.h"
#include "onboarding/SlideLayout.h"
#include "shell/ApplicationsVC.h"
#include "strings/OverlayLocalizable.h"
#include "ui-kit/ColoredView.h"
#include "ui-kit/MacGeometry.h"

using namespace slide_layout;

namespace {
// The backdrop that holds the copy, and the arrow's size.
constexpr int kBackdropWidth = 560;
constexpr int kBackdropHeight = 420;
constexpr int kArrowWidth = 80;
constexpr int kArrowHeight = 60;
}  // namespace

PreviewSummaryScanResultsTabOverlayVC::PreviewSummaryScanResultsTabOverlayVC()
    : m_scanResultsController(ScanResultInfoViewController::create()) {
    loadFromNibNamed();
}

PreviewSummaryScanResultsTabOverlayVC::~PreviewSummaryScanResultsTabOverlayVC() {
    // The timer and the observer both capture this, so they are shut down first and neither can
    // call back into a half-destroyed slide.
    m_refreshTimer.stop();
    m_stateObserver.reset();
}

void PreviewSummaryScanResultsTabOverlayVC::setController(ApplicationsVC* controller) {
    m_controller = controller;
    if (!m_scanResultsController) return;
    // The new controller's list becomes the copy's delegate; a null controller clears the
    // delegate.
    AppsListVCInterface* list = controller ? controller->appsListVC() : nullptr;
    m_scanResultsController->setDelegate(list);
}

void PreviewSummaryScanResultsTabOverlayVC::buildLayout() {
    BrisqoBaseOverlayView* view = makeOverlayView("PreviewSummaryScanResultsTabOverlayView");
    m_baseRectangleView = makeArea("baseRectangleView");
    m_internalScanResultsBg = new QWidget(view);
    m_internalScanResultsBg->setObjectName(QStringLiteral("internalScanResultsBg"));
    // Clicks on the backdrop pass through to the overlay view beneath it, which takes them.
    m_internalScanResultsBg->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_scanBGView = new QWidget(m_internalScanResultsBg);
    m_scanBGView->setObjectName(QStringLiteral("scanBGView"));
    m_scanBGView->resize(kBackdropWidth, kBackdropHeight);
    m_scanResultsTextField = new SlideTextField(m_scanBGView, "scanResultsTextField", titleFont(), TextAlignment::center);
    m_previewSummaryTextField = new SlideTextField(view, "previewSummaryTextField", subtitleFont());
    m_arrow = new ArrowContainerView(view);
    m_arrow->setObjectName(QStringLiteral("arrow"));
    m_arrow->stratchableImageName = "overlay_stretch_arrow";
    // From its upper-left corner down to its lower-right one (y upwards).
    m_arrow->startPositionX = 0;
    // With y upwards, the arrow runs from (0,60) at the top-left to (80,0) at the bottom-right.
    m_arrow->startPositionY = kArrowHeight;
    m_arrow->endPositionX = kArrowWidth;
    m_arrow->endPositionY = 0;
    // layoutTexts runs each time the overlay view lays out its subviews.
    view->setLayoutHook([this] { layoutTexts(); });
}

void PreviewSummaryScanResultsTabOverlayVC::awakeFromNib() {
    BrisqoBaseOverlayVC::awakeFromNib();
    if (m_scanResultsController) setupScanResultsView();
    // One refresh runs straight away; the timer then repeats it every kRefreshInterval.
    updateScanResultsPeriodically();
    m_refreshTimer.start(kRefreshInterval, [this] { updateScanResultsPeriodically(); });
    m_stateObserver = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(kOverlayNotificationsShowResultsViewStateChangedNotificationName),
        [this](const platform::Notification&) { scanResultsViewDidAppear(); });
    if (m_previewSummaryTextField) {
        m_previewSummaryTextField->setStringValue(OverlayLocalizable::previewSummary());
        m_previewSummaryTextField->restyleWithLineSpacing(9, TextAlignment::center);
    }
    if (m_scanResultsTextField) m_scanResultsTextField->setStringValue(OverlayLocalizable::scanResultsTitle());
    // The first mode is chosen once the texts and the copy are in place.
    resetOverlayKeyFrames();
}

void PreviewSummaryScanResultsTabOverlayVC::setupScanResultsView() {
    m_scanResultsController->setPointingHandCursorEnabled(false);
    QWidget* copy = m_scanResultsController->view();
    ColoredView* background = m_scanResultsController->background();
    // If any piece is missing, the copy keeps its old parent and geometry.
    if (!copy || !background || !m_scanBGView) return;
    // The copy with its blocks goes into the backdrop: 500 by 318, centred,
    // its bottom 38 above the backdrop's, white with rounded corners.
    copy->setParent(m_scanBGView);
    // In macOS terms this is x=(560-500)/2=30 and bottom 38. Flipped against the backdrop height
    // of 420, the top becomes 420-38-318=64, giving (30,64,500,318).
    const QRectF mac((kBackdropWidth - kCopyWidth) / 2.0, kCopyBottomInset, kCopyWidth, kCopyHeight);
    copy->setGeometry(pixelRectFromQt(qtRectFromMac(mac, kBackdropHeight)));
    background->setGeometry(copy->rect());
    background->setBackgoundColor(Color::white());
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(copy->rect()), kCopyCornerRadius, kCopyCornerRadius);
    // A QRegion mask is pixel-based, so the rounded corners of radius 5 have hard, unblended
    // edges.
    copy->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    copy->setAttribute(Qt::WA_TransparentForMouseEvents);
    copy->show();
}

void PreviewSummaryScanResultsTabOverlayVC::updateScanResultsPeriodically() {
    // The refresh runs only while the backdrop and its parent are shown, that is in fake mode; in
    // real mode the timer ticks do nothing.
    if (m_scanBGView && !m_scanBGView->isHidden() && m_internalScanResultsBg && !m_internalScanResultsBg->isHidden() &&
        m_scanResultsController)
        m_scanResultsController->updateContent();
}

void PreviewSummaryScanResultsTabOverlayVC::scanResultsViewDidAppear() { resetOverlayKeyFrames(); }

void PreviewSummaryScanResultsTabOverlayVC::_resetOverlayKeyFrames() {
    BrisqoBaseOverlayVC::_resetOverlayKeyFrames();
    BrisqoBaseOverlayView* view = overlayView();
    // Real mode: the area follows the summary view, and m_realTarget holds that view's frame in
    // the overlay's Qt coordinates. Without an overlay view, the old target is kept.
    if (QWidget* summary = showResultsViewGettingBlock ? showResultsViewGettingBlock() : nullptr) {
        if (m_baseRectangleView) m_baseRectangleView->setFrameFromView(summary);
        if (view) m_realTarget = qtRectFromMac(OverlayVC::macRectOfViewIn(*summary, *view), view->height()).toRect();
        switchToFakeView(false);
        return;
    }
    // With no list or view, fake mode is used without setting an area frame.
    if (!appsListView() || !view) {
        switchToFakeView(true);
        return;
    }
    const QRectF r = OverlayVC::macRectOfViewIn(*appsListView(), *view);
    // Example: a 1000x700 view with the list at (0,0,300,700) gives the area (300,0,700,624).
    // Since y goes upwards, the 76 points left out are at the top.
    const double x = r.x() + r.width();
    if (m_baseRectangleView)
        m_baseRectangleView->setFrameRect(
            QRectF(x, r.y(), view->width() - x, view->height() - kFakeAreaHeightReduction));
    switchToFakeView(true);
}

void PreviewSummaryScanResultsTabOverlayVC::switchToFakeView(bool fake) {
    // The hole is cut only in real mode, and the backdrop with the copy is shown only in fake
    // mode.
    if (m_baseRectangleView) m_baseRectangleView->setHighlight(!fake);
    if (m_internalScanResultsBg) m_internalScanResultsBg->setHidden(!fake);
    // Each mode turns on exactly one horizontal rule and one vertical rule, and turns the other
    // two off.
    arrowtrailingConstraintToTheView.active = !fake;
    arrowTrailingConstraintToTheFakeView.active = fake;
    arrowConstraintToTheView.active = !fake;
    arrowToFakeViewVerticalConstraint.active = fake;
    // The constants are reset to their defaults on every switch, so any change made to them from
    // outside is overwritten here.
    arrowtrailingConstraintToTheView.constant = 10;
    arrowTrailingConstraintToTheFakeView.constant = -4;
    arrowConstraintToTheView.constant = -30;
    arrowToFakeViewVerticalConstraint.constant = 0;
    // The layout runs at once, so the arrow moves in the same pass as the switch.
    if (overlayView()) overlayView()->layoutSubviews();
}

void PreviewSummaryScanResultsTabOverlayVC::layoutTexts() {
    BrisqoBaseOverlayView* view = overlayView();
    // If any piece is missing, nothing is placed.
    if (!view || !m_baseRectangleView || !m_internalScanResultsBg || !m_scanBGView || !m_arrow) return;
    // The copy's backdrop fills the area and holds the copy centred.
    const QRect area = m_baseRectangleView->geometry();
    m_internalScanResultsBg->setGeometry(area);
    // Only the vertical offset is clamped at 0, so the backdrop never rises above an area shorter
    // than 420. A narrower area still gives a negative x.
    m_scanBGView->move((area.width() - kBackdropWidth) / 2, std::max(0, (area.height() - kBackdropHeight) / 2));
    if (m_scanResultsTextField) {
        // In Qt coordinates the copy's top is at 64, so the title's bottom sits kGap above the
        // copy.
        const double titleBottom = kBackdropHeight - kCopyBottomInset - kCopyHeight - kGap;
        m_scanResultsTextField->placeAt(QPointF(0, 0), kBackdropWidth);
        m_scanResultsTextField->move((kBackdropWidth - m_scanResultsTextField->width()) / 2,
                                     int(titleBottom - m_scanResultsTextField->height()));
    }
    // The arrow: its right edge and its vertical centre held to the summary
    // (its top edge) or to the copy (its centre) by the active constraints.
    QRect target = m_realTarget;
    // In fake mode the target is the copy's current frame mapped into the overlay view.
    if (arrowTrailingConstraintToTheFakeView.active && m_scanResultsController && m_scanResultsController->view())
        target = QRect(m_scanResultsController->view()->mapTo(view, QPoint(0, 0)), m_scanResultsController->view()->size());
    // If no rule is active, the arrow keeps its current position.
    double right = m_arrow->x() + kArrowWidth;
    double centreY = m_arrow->y() + kArrowHeight / 2.0;
    // Real mode: the right edge is the target's left plus 10, and the centre is 30 above the
    // target's top. Fake mode: the right edge is the copy's left minus 4, and the centre is the
    // copy's centre. For a copy at (230,150,500,318) the arrow ends up at (146,279,80,60).
    if (arrowtrailingConstraintToTheView.active) right = target.left() + arrowtrailingConstraintToTheView.constant;
    if (arrowTrailingConstraintToTheFakeView.active) right = target.left() + arrowTrailingConstraintToTheFakeView.constant;
    if (arrowConstraintToTheView.active) centreY = target.top() + arrowConstraintToTheView.constant;
    if (arrowToFakeViewVerticalConstraint.active)
        centreY = QRectF(target).center().y() + arrowToFakeViewVerticalConstraint.constant;
    m_arrow->setGeometry(int(std::lround(right - kArrowWidth)), int(std::lround(centreY - kArrowHeight / 2.0)), kArrowWidth,
                         kArrowHeight);
    if (m_previewSummaryTextField) {
        // The text is wrapped to the space left of the arrow, minus the gap and the edge margin; a
        // negative width becomes 0.
        m_previewSummaryTextField->placeAt(QPointF(0, 0), std::max(0.0, m_arrow->x() - kGap - kEdgeMargin));
        const int left = std::max(int(kEdgeMargin), int(m_arrow->x() - kGap - m_previewSummaryTextField->width()));
        // The left edge is kept at least kEdgeMargin. The text is centred on the arrow's top edge
        // (m_arrow->y()), not on its centre.
        m_previewSummaryTextField->move(left, m_arrow->y() - m_previewSummaryTextField->height() / 2);
    }
}
