/*
 * Runs the slide that highlights the sort, filter and search controls, each with its own text.
 * _resetOverlayKeyFrames sets each area's frame from its control view and fills the three strings.
 * layoutTexts, the view's layout hook, places the sort and search texts to the right of their
 * controls with arrows pointing back at them. It puts the filter text below the search area, with
 * a stretchable arrow drawn from the text up to the filter control.
 */
#include "onboarding/ShowApplicationsListControlsTabOverlayVC.h"

#include <algorithm>

#include "onboarding/SlideLayout.h"
#include "strings/OverlayLocalizable.h"

using namespace slide_layout;

ShowApplicationsListControlsTabOverlayVC::ShowApplicationsListControlsTabOverlayVC() { loadFromNibNamed(); }

void ShowApplicationsListControlsTabOverlayVC::buildLayout() {
    BrisqoBaseOverlayView* view = makeOverlayView("ShowApplicationsListControlsTabOverlayView");
    m_highlightAreaSearch = makeArea("highlightAreaSearch");
    m_highlightAreaFilter = makeArea("highlightAreaFilter");
    m_highlightAreaSort = makeArea("highlightAreaSort");
    m_filterTextField = new SlideTextField(view, "filterTextField", textFont());
    m_sortApplicationsTextField = new SlideTextField(view, "sortApplicationsTextField", textFont());
    m_searchApplicationsTextField = new SlideTextField(view, "searchApplicationsTextField", textFont());
    m_sortArrow = new ArrowLeftView(view);
    m_searchArrow = new ArrowLeftView(view);
    m_filterArrow = new ArrowContainerView(view);
    m_filterArrow->stratchableImageName = "overlay_stretch_arrow";
    view->setLayoutHook([this] { layoutTexts(); });
}

void ShowApplicationsListControlsTabOverlayVC::_resetOverlayKeyFrames() {
    BrisqoBaseOverlayVC::_resetOverlayKeyFrames();
    if (m_highlightAreaSort) m_highlightAreaSort->setFrameFromView(m_sortButton);
    if (m_highlightAreaFilter) m_highlightAreaFilter->setFrameFromView(m_filterButton);
    if (m_highlightAreaSearch) m_highlightAreaSearch->setFrameFromView(m_searchFieldView);
    if (m_filterTextField) m_filterTextField->setStringValue(OverlayLocalizable::applicationsListControllsFilterApplications());
    if (m_sortApplicationsTextField)
        m_sortApplicationsTextField->setStringValue(OverlayLocalizable::applicationsListControllsSortApplications());
    if (m_searchApplicationsTextField)
        m_searchApplicationsTextField->setStringValue(OverlayLocalizable::applicationsListControllsSearchApplications());
}

void ShowApplicationsListControlsTabOverlayVC::layoutTexts() {
    BrisqoBaseOverlayView* view = overlayView();
    if (!view || !m_highlightAreaSort || !m_highlightAreaSearch || !m_highlightAreaFilter) return;
    // The margin clears the hole's margin plus a gap, so the arrows start outside the cut hole.
    const double margin = OverlayView::kHoleMargin + kGap;
    // Sort and search: a text right of the control with an arrow pointing back at it.
    auto besideRight = [&](HightlightRectangleOverlayView* area, ArrowLeftView* arrow, SlideTextField* text) {
        if (!arrow || !text) return;
        const QRect r = area->geometry();
        const int arrowHeight = arrow->sizeHint().height();
        // Example: an area at x=100 with width 100 has right()=199, so the arrow starts at
        // 200+6+kGap.
        const int arrowLeft = int(r.right() + 1 + margin);
        arrow->setGeometry(arrowLeft, r.center().y() - arrowHeight / 2, int(kArrowLength), arrowHeight);
        const double left = arrowLeft + kArrowLength + kGap;
        text->placeAt(QPointF(left, 0), view->width() - left - kEdgeMargin);
        // The text keeps the x that placeAt gave it and is centred vertically on the control.
        text->move(text->x(), r.center().y() - text->height() / 2);
    };
    besideRight(m_highlightAreaSort, m_sortArrow, m_sortApplicationsTextField);
    besideRight(m_highlightAreaSearch, m_searchArrow, m_searchApplicationsTextField);
    // Filter: right of the list below the search field's text, with an
    // arrow from the text up to the control.
    if (m_filterArrow && m_filterTextField) {
        const QRect filter = m_highlightAreaFilter->geometry();
        const QRect search = m_highlightAreaSearch->geometry();
        const double left = textColumnLeft(*view, QRectF(search));
        // The text's top sits kArrowLength below the search area, which leaves room for the arrow
        // rising to the filter control.
        m_filterTextField->placeAt(QPointF(left, search.bottom() + 1 + kArrowLength), view->width() - left - kEdgeMargin);
        // In Qt coordinates the arrow runs from a gap left of the text's vertical centre to the
        // first row below the filter control's bottom centre.
        placeArrowBetween(*m_filterArrow, QPointF(left - kGap, m_filterTextField->geometry().center().y()),
                          QPointF(filter.center().x(), filter.bottom() + 1));
    }
}
