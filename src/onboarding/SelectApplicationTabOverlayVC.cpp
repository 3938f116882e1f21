/*
 * Runs the slide that cuts a hole over the scroll area showing the apps table and puts a
 * left-pointing arrow and a title beside it. _resetOverlayKeyFrames finds the scroll area around
 * m_appsListTable and converts its frame into the overlay's macOS coordinates. It keeps that frame
 * 5 points from the borders, then sets the area and the title. layoutTexts, the view's layout
 * hook, places the arrow and the text a third of the way down the area.
 */
#include "onboarding/SelectApplicationTabOverlayVC.h"

#include <QAbstractScrollArea>

#include "onboarding/SlideLayout.h"
#include "strings/OverlayLocalizable.h"

using namespace slide_layout;

SelectApplicationTabOverlayVC::SelectApplicationTabOverlayVC() { loadFromNibNamed(); }

void SelectApplicationTabOverlayVC::buildLayout() {
    BrisqoBaseOverlayView* view = makeOverlayView("SelectApplicationTabOverlayView");
    m_tableHighlightAreaView = makeArea("tableHighlightAreaView");
    m_selectApplicationTextField = new SlideTextField(view, "selectApplicationTextField", titleFont());
    m_arrow = new ArrowLeftView(view);
    view->setLayoutHook([this] { layoutTexts(); });
}

QWidget* SelectApplicationTabOverlayVC::enclosingScrollView(QWidget* table) {
    // The walk starts at the table itself, so a table that is a scroll area is returned as is. A
    // null table gives null.
    for (QWidget* w = table; w; w = w->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) return area;
    return nullptr;
}

void SelectApplicationTabOverlayVC::_resetOverlayKeyFrames() {
    BrisqoBaseOverlayVC::_resetOverlayKeyFrames();
    QWidget* scroll = enclosingScrollView(m_appsListTable);
    BrisqoBaseOverlayView* view = overlayView();
    // With no scroll area or no view, the area frame and the title stay as they were.
    if (!scroll || !view) return;
    const QRectF r = OverlayVC::macRectOfViewIn(*scroll, *view);
    // The hole later grows by kHoleMargin and is clamped to the borders again when it is cut.
    const QRectF safe = OverlayView::safeRectWithRectViewSizeMinOffsetFromBorders(r, view->size(),
                                                                                  OverlayView::defaultMinOffestFromBorder);
    if (m_tableHighlightAreaView) m_tableHighlightAreaView->setFrameRect(safe);
    if (m_selectApplicationTextField) {
        m_selectApplicationTextField->setStringValue(OverlayLocalizable::selectApplicationTitle());
        m_selectApplicationTextField->restyleWithLineSpacing(9);
    }
}

void SelectApplicationTabOverlayVC::layoutTexts() {
    BrisqoBaseOverlayView* view = overlayView();
    if (!view || !m_tableHighlightAreaView || !m_arrow || !m_selectApplicationTextField) return;
    const QRect r = m_tableHighlightAreaView->geometry();
    const int arrowHeight = m_arrow->sizeHint().height();
    // Example: an area with top 100 and height 300 gives y=200.
    const int y = r.top() + r.height() / 3;
    // QRect::right() is the last pixel inside, so right()+1 is the first pixel outside. The arrow
    // then starts past the hole's margin and a gap.
    const int arrowLeft = int(r.right() + 1 + OverlayView::kHoleMargin + kGap);
    m_arrow->setGeometry(arrowLeft, y - arrowHeight / 2, int(kArrowLength), arrowHeight);
    const double left = arrowLeft + kArrowLength + kGap;
    m_selectApplicationTextField->placeAt(QPointF(left, 0), view->width() - left - kEdgeMargin);
    // placeAt sets the wrapped width and the left edge; this move changes only y, centring the
    // text on the arrow's line.
    m_selectApplicationTextField->move(m_selectApplicationTextField->x(), y - m_selectApplicationTextField->height() / 2);
}
