/*
 * Runs a fixed sequence of slide controllers inside one multi-slide view. The dots control's
 * selectedIndex is the only record of the current slide. Each selection change reported by the
 * view takes every slide down and puts the selected one up without a fade. Both a close request
 * and a finish from the view remove this whole overlay.
 */
#include "onboarding/MultitabOverlayVC.h"

MultitabOverlayVC::MultitabOverlayVC(std::vector<std::unique_ptr<OverlayVC>> subControllers)
    : m_subControllers(std::move(subControllers)) {
    // Calling view() here makes each slide's view now, through that slide's factory.
    for (const auto& slide : m_subControllers)
        if (OverlayView* view = slide ? slide->view() : nullptr) view->shouldKeyEventsBeHandled = false;
}

MultitabOverlayVC::~MultitabOverlayVC() {
    // The slides' views lie in this view: they go with their controllers first.
    m_subControllers.clear();
}

OverlayView* MultitabOverlayVC::_viewFactoryMethod() {
    auto* view = new MultitabOverlayView;
    view->setDelegate(this);
    if (DotsSwitcherControl* dots = view->dotsSwitcher()) {
        // The count is fixed when this view is first made; the slide list is set only in the
        // constructor.
        dots->subItemsCount = int64_t(m_subControllers.size());
        dots->recalculateLayout();
        dots->update();
    }
    return view;
}

MultitabOverlayView* MultitabOverlayVC::multitabView() { return dynamic_cast<MultitabOverlayView*>(view()); }

void MultitabOverlayVC::showOverlayOnView(QWidget* host) {
    OverlayVC::showOverlayOnView(host);
    showCurrentSlide();
}

void MultitabOverlayVC::showCurrentSlide() {
    MultitabOverlayView* view = multitabView();
    if (!view) return;
    // Every slide is taken down, shown or not, so each one runs its disappear hook and notifies
    // its delegate.
    for (const auto& slide : m_subControllers)
        if (slide) slide->removeOverlayViewFromSuperview();
    const int64_t index = view->dotsSwitcher() ? view->dotsSwitcher()->selectedIndex : 0;
    // An index out of range shows no slide, but the dots are still placed.
    if (index >= 0 && index < int64_t(m_subControllers.size()) && m_subControllers[size_t(index)])
        m_subControllers[size_t(index)]->showOverlayOnViewAnimated(view, false);
    // This comes after the slide is shown because the slide's view was just raised; it puts the
    // dots back above it.
    view->placeDotsSwitcher();
}

void MultitabOverlayVC::showFirstSlide() {
    MultitabOverlayView* view = multitabView();
    DotsSwitcherControl* dots = view ? view->dotsSwitcher() : nullptr;
    if (!dots) return;
    const int64_t before = dots->selectedIndex;
    dots->selectedIndex = 0;
    // The delegate is notified only on a real change, so calling this while on slide 0 redraws
    // nothing. From slide 3, the view's delegate forwards the change and showCurrentSlide shows
    // slide 0.
    if (before != 0 && dots->delegate) dots->delegate->dotsSwitcherDidChangeSelection(dots);
}

void MultitabOverlayVC::multitabOverlayViewDidChangeSelection(MultitabOverlayView*) { showCurrentSlide(); }
void MultitabOverlayVC::multitabOverlayViewDidRequestClose(MultitabOverlayView*) { removeOverlayViewFromSuperview(); }
void MultitabOverlayVC::multitabOverlayViewDidFinish(MultitabOverlayView*) { removeOverlayViewFromSuperview(); }
