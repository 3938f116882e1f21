/*
 * Makes the slide's overlay view, then builds and wakes the layout in a fixed order, and hands
 * each key-frame change to the view's relayout.
 */
#include "onboarding/BrisqoBaseOverlayVC.h"

BrisqoBaseOverlayVC::~BrisqoBaseOverlayVC() { delete m_overlayView.data(); }

BrisqoBaseOverlayView* BrisqoBaseOverlayVC::makeOverlayView(const char* name) {
    auto* view = new BrisqoBaseOverlayView;
    view->setObjectName(QString::fromLatin1(name));
    m_overlayView = view;
    return view;
}

void BrisqoBaseOverlayVC::loadFromNibNamed(const std::optional<std::string>& name) {
    // A name other than the slide's own loads nothing. The view wakes before the slide, so its
    // hint label exists when the slide's awakeFromNib runs, and the final relayout places
    // everything.
    if (name && *name != nibName()) return;
    buildLayout();
    if (m_overlayView) m_overlayView->awakeFromNib();
    awakeFromNib();
    if (m_overlayView) m_overlayView->layoutSubviews();
}

void BrisqoBaseOverlayVC::_resetOverlayKeyFrames() {
    OverlayVC::_resetOverlayKeyFrames();
    // Runs after the base clears the rectangles, so the list's rectangle is recorded again on
    // every reset.
    setViewRectForKey(m_appsListView, std::string(BrisqoBaseOverlayView::appsListViewKey()));
}

void BrisqoBaseOverlayVC::keyFramesDidChange() {
    if (m_overlayView) m_overlayView->layoutSubviews();
}
