/*
 * Builds the shared layout of the category-tab slides and places its parts. On each reset the
 * highlight area takes the tab container's frame and the subclass fills the texts. On each
 * relayout the view's hook stacks the texts under the area and aims the arrow from the title at
 * the tab.
 */
#include "onboarding/CategoryTabOverlayVC.h"

#include <algorithm>

#include "onboarding/SlideLayout.h"

using namespace slide_layout;

void CategoryTabOverlayVC::buildTabLayout(const char* viewName, const char* areaName, const char* titleName,
                                          const char* descriptionName, const char* secondDescriptionName) {
    BrisqoBaseOverlayView* view = makeOverlayView(viewName);
    m_area = makeArea(areaName);
    m_arrow = new ArrowContainerView(view);
    m_arrow->setObjectName(QStringLiteral("arrow"));
    m_arrow->stratchableImageName = "overlay_stretch_arrow";
    m_title = new SlideTextField(view, titleName, titleFont());
    m_description = new SlideTextField(view, descriptionName, textFont());
    // Without a second name this field stays null, and layoutTexts skips it.
    if (secondDescriptionName) m_secondDescription = new SlideTextField(view, secondDescriptionName, textFont());
    view->setLayoutHook([this] { layoutTexts(); });
}

void CategoryTabOverlayVC::_resetOverlayKeyFrames() {
    BrisqoBaseOverlayVC::_resetOverlayKeyFrames();
    // fillTexts runs on every reset, after the area's frame is taken from the tab container.
    if (m_area) m_area->setFrameFromView(m_tabHeaderView);
    fillTexts();
}

void CategoryTabOverlayVC::layoutTexts() {
    BrisqoBaseOverlayView* view = overlayView();
    if (!view || !m_area || !m_arrow) return;
    const QRect area = m_area->geometry();
    const double left = textColumnLeft(*view, QRectF(area));
    const double maxWidth = view->width() - left - kEdgeMargin;
    // QRect::bottom() is the last row inside, so + 1 is the area's lower edge. The first text
    // starts below it by the hole margin plus room for the arrow, and each later text starts kGap
    // below the one before.
    double top = area.bottom() + 1 + OverlayView::kHoleMargin + kArrowLength;
    for (SlideTextField* text : {m_title.data(), m_description.data(), m_secondDescription.data()}) {
        if (!text) continue;
        text->placeAt(QPointF(left, top), maxWidth);
        top += text->height() + kGap;
    }
    // The arrow runs from just left of the title's vertical centre to the middle of the tab, half
    // a gap below its hole.
    if (m_title)
        placeArrowBetween(*m_arrow, QPointF(left - kGap, m_title->geometry().center().y()),
                          QPointF(area.center().x(), area.bottom() + 1 + OverlayView::kHoleMargin + kGap / 2));
}
