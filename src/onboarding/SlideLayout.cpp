/*
 * Supplies the fonts the onboarding slides share, the left edge of the text column beside the
 * applications list, and the placement of an arrow view between two points. The arrow's two ends
 * are converted from Qt's top-down coordinates of the parent into the view's own bottom-up
 * coordinates.
 */
#include "onboarding/SlideLayout.h"

#include <algorithm>
#include <cmath>

#include "onboarding/ArrowContainerView.h"
#include "onboarding/BrisqoBaseOverlayView.h"
#include "ui-kit/FontsFactory.h"

namespace slide_layout {
QFont titleFont() { return FontsFactory::fontWithNameSize(FontsFactory::FontName::helveticaNeueMedium, 22); }
QFont subtitleFont() { return FontsFactory::fontWithNameSize(FontsFactory::FontName::helveticaNeueMedium, 18); }
QFont textFont() { return FontsFactory::fontWithNameSize(FontsFactory::FontName::helveticaNeue, 15); }

double textColumnLeft(const BrisqoBaseOverlayView& view, const QRectF& area) {
    const QRectF list = view.rectForKey(std::string(BrisqoBaseOverlayView::appsListViewKey()));
    // When the view has a non-empty rectangle for the applications list, texts start
    // kHintRightOfList past its right edge; otherwise they start twice that distance past the
    // given area's right edge.
    if (!list.isEmpty()) return list.x() + list.width() + BrisqoBaseOverlayView::kHintRightOfList;
    return area.right() + 2 * BrisqoBaseOverlayView::kHintRightOfList;
}

void placeArrowBetween(ArrowContainerView& arrow, QPointF from, QPointF to) {
    // Room for the image's width around the line.
    constexpr double pad = 12;
    // normalized() lets `to` lie left of or above `from`. Example: from (100,50) to (156,50) with
    // pad 12 gives the box (88,38) to (168,62), which is 80 wide and 24 high.
    const QRectF box = QRectF(from, to).normalized().adjusted(-pad, -pad, pad, pad);
    const QRect frame = box.toAlignedRect();
    arrow.setGeometry(frame);
    // The view's own macOS coordinates: x from its left, y up from its bottom.
    arrow.startPositionX = from.x() - frame.left();
    // QRect::bottom() is top + height - 1, hence the + 1. In the example, bottom is 38 + 24 - 1 =
    // 61, so startPositionY = 62 - 50 = 12 and startPositionX = 100 - 88 = 12.
    arrow.startPositionY = frame.bottom() + 1 - from.y();
    arrow.endPositionX = to.x() - frame.left();
    arrow.endPositionY = frame.bottom() + 1 - to.y();
    arrow.update();
}
}  // namespace slide_layout
