#include "onboarding/ShowApplicationsListControlsTabOverlayVC.h"

#include <algorithm>

#include "onboarding/SlideLayout.h"
#include "strings/OverlayLocalizable.h"

using namespace slide_layout;

ShowApplicationsListControlsTabOverlayVC::ShowApplicationsListControlsTabOverlayVC() { loadFromNibNamed(); }

void ShowApplicationsListControlsTabOverlayVC::buildLayout() {
    auto* view = new BrisqoBaseOverlayView;
    view->setObjectName(QStringLiteral("ShowApplicationsListControlsTabOverlayView"));
    setOverlayView(view);
    auto area = [view](const char* name) {
        auto* a = new HightlightRectangleOverlayView(view);
        a->setObjectName(QString::fromLatin1(name));
        a->setLayoutFrame(kInitialAreaFrame, FrameSettableOverlayView::PinAll);
        return a;
    };
    m_highlightAreaSearch = area("highlightAreaSearch");
    m_highlightAreaFilter = area("highlightAreaFilter");
    m_highlightAreaSort = area("highlightAreaSort");
    m_filterTextField = new SlideTextField(view, "filterTextField", textFont());
    m_sortApplicationsTextField = new SlideTextField(view, "sortApplicationsTextField", textFont());
    m_searchApplicationsTextField = new SlideTextField(view, "searchApplicationsTextField", textFont());
    m_sortArrow = new ArrowLeftView(view);
    m_searchArrow = new ArrowLeftView(view);
    m_filterArrow = new ArrowUpView(view);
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
    const double margin = OverlayView::kHoleMargin + kGap;
    // Sort and search: a text right of the control with an arrow pointing back at it.
    auto besideRight = [&](HightlightRectangleOverlayView* area, ArrowLeftView* arrow, SlideTextField* text) {
        if (!arrow || !text) return;
        const QRect r = area->geometry();
        const int arrowHeight = arrow->sizeHint().height();
        const int arrowLeft = int(r.right() + 1 + margin);
        arrow->setGeometry(arrowLeft, r.center().y() - arrowHeight / 2, int(kArrowLength), arrowHeight);
        const double left = arrowLeft + kArrowLength + kGap;
        text->placeAt(QPointF(left, 0), view->width() - left - kEdgeMargin);
        text->move(text->x(), r.center().y() - text->height() / 2);
    };
    besideRight(m_highlightAreaSort, m_sortArrow, m_sortApplicationsTextField);
    besideRight(m_highlightAreaSearch, m_searchArrow, m_searchApplicationsTextField);
    // Filter: below the search field, with an arrow up to the control.
    if (m_filterArrow && m_filterTextField) {
        const QRect filter = m_highlightAreaFilter->geometry();
        const QRect search = m_highlightAreaSearch->geometry();
        const int arrowWidth = m_filterArrow->sizeHint().width();
        const int top = int(filter.bottom() + 1 + OverlayView::kHoleMargin);
        const int bottom = int(std::max(filter.bottom(), search.bottom()) + 1 + margin + kArrowLength);
        m_filterArrow->setGeometry(filter.center().x() - arrowWidth / 2, top, arrowWidth, bottom - top);
        const double left = std::max(kEdgeMargin, double(filter.left()));
        m_filterTextField->placeAt(QPointF(left, bottom + kGap), view->width() - left - kEdgeMargin);
    }
}
