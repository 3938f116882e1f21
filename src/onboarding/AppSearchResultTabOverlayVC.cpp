/*
 * Builds and lays out the slide over the search results: buildLayout makes two highlight areas,
 * three text fields and an arrow and hooks layoutTexts into the overlay view's layout, and
 * awakeFromNib fills the localized texts. Each show first runs the caller's block, then the base
 * class shows the overlay. On a key-frame reset the areas copy the frames of the real right panel
 * and remove button, and layoutTexts places texts and arrow relative to those areas.
 */
#include "onboarding/AppSearchResultTabOverlayVC.h"

#include <algorithm>

#include "onboarding/SlideLayout.h"
#include "strings/OverlayLocalizable.h"

using namespace slide_layout;

AppSearchResultTabOverlayVC::AppSearchResultTabOverlayVC() { loadFromNibNamed(); }

void AppSearchResultTabOverlayVC::buildLayout() {
    BrisqoBaseOverlayView* view = makeOverlayView("AppSearchResultTabOverlayView");
    m_rightPanelArea = makeArea<FrameSettableOverlayView>("rightPanelArea");
    m_removeButtonHightlightArea = makeArea("removeButtonHightlightArea");
    m_serviceFilesListTitle = new SlideTextField(view, "serviceFilesListTitle", titleFont());
    m_selectUnneededField = new SlideTextField(view, "selectUnneededField", textFont(), TextAlignment::center);
    m_removeTitleLabel = new SlideTextField(view, "removeTitleLabel", textFont());
    m_removeArrow = new ArrowContainerView(view);
    m_removeArrow->setObjectName(QStringLiteral("removeArrow"));
    m_removeArrow->stratchableImageName = "overlay_stretch_arrow";
    // The hook lays the texts out again whenever the overlay view lays out, so they follow the
    // areas' current frames.
    view->setLayoutHook([this] { layoutTexts(); });
}

void AppSearchResultTabOverlayVC::awakeFromNib() {
    BrisqoBaseOverlayVC::awakeFromNib();
    // Each field is checked because a QPointer turns null once its widget is destroyed.
    if (m_removeTitleLabel) m_removeTitleLabel->setStringValue(OverlayLocalizable::appSearchResultRemoveFiles());
    if (m_selectUnneededField) m_selectUnneededField->setStringValue(OverlayLocalizable::appSearchResultSelectUnneeded());
    if (m_serviceFilesListTitle)
        m_serviceFilesListTitle->setStringValue(OverlayLocalizable::appSearchResultServiceFilesListTitle());
}

void AppSearchResultTabOverlayVC::showOverlayOnViewAnimated(QWidget* host, bool animated) {
    // The block runs before the base class shows the overlay, so the panel already holds the
    // described files when the slide appears.
    if (showSelectedAppFilesBlock) showSelectedAppFilesBlock();
    BrisqoBaseOverlayVC::showOverlayOnViewAnimated(host, animated);
}

void AppSearchResultTabOverlayVC::_resetOverlayKeyFrames() {
    BrisqoBaseOverlayVC::_resetOverlayKeyFrames();
    // The base reset runs first; then each area copies the frame of its real view, which may be
    // unset.
    if (m_removeButtonHightlightArea) m_removeButtonHightlightArea->setFrameFromView(m_removeButton);
    if (m_rightPanelArea) m_rightPanelArea->setFrameFromView(m_rightPanelView);
}

void AppSearchResultTabOverlayVC::layoutTexts() {
    BrisqoBaseOverlayView* view = overlayView();
    // Nothing is placed until both areas exist, since every position derives from them.
    if (!view || !m_rightPanelArea || !m_removeButtonHightlightArea) return;
    const QRect panel = m_rightPanelArea->geometry();
    // Clamped at 0 for a panel narrower than two edge margins.
    const double panelWidth = std::max(0.0, panel.width() - 2 * kEdgeMargin);
    if (m_serviceFilesListTitle) m_serviceFilesListTitle->placeAt(QPointF(panel.left() + kEdgeMargin, panel.top() + 3 * kEdgeMargin), panelWidth);
    if (m_selectUnneededField) {
        // Placed at the origin first only to get its size for that width, then centred on the
        // panel.
        m_selectUnneededField->placeAt(QPointF(0, 0), panelWidth);
        m_selectUnneededField->move(panel.center().x() - m_selectUnneededField->width() / 2,
                                    panel.center().y() - m_selectUnneededField->height() / 2);
    }
    if (m_removeTitleLabel && m_removeArrow) {
        const QRect button = m_removeButtonHightlightArea->geometry();
        // The arrow ends half a gap plus the hole margin above the button's top, and stands 20
        // wide centred on the button.
        const double arrowBottom = button.top() - OverlayView::kHoleMargin - kGap / 2;
        const double arrowTop = arrowBottom - kArrowLength;
        const int arrowWidth = 20;
        m_removeArrow->setGeometry(button.center().x() - arrowWidth / 2, int(arrowTop), arrowWidth, int(kArrowLength));
        // From the top of its view down to the bottom (macOS coordinates, y upwards).
        m_removeArrow->startPositionX = m_removeArrow->endPositionX = arrowWidth / 2.0;
        m_removeArrow->startPositionY = kArrowLength;
        m_removeArrow->endPositionY = 0;
        // The label's right edge sits on the button's right edge but never closer than one margin
        // to the view's right; in an 800 wide view with a margin of 20 and the button ending at
        // 799, it ends at 780.
        m_removeTitleLabel->placeRightAlignedAt(QPointF(std::min<double>(button.right() + 1, view->width() - kEdgeMargin), 0),
                                                view->width() - 2 * kEdgeMargin);
        // Keeps the x from the right alignment and puts the label's bottom one gap above the
        // arrow's top.
        m_removeTitleLabel->move(m_removeTitleLabel->x(), int(arrowTop - kGap - m_removeTitleLabel->height()));
    }
}
