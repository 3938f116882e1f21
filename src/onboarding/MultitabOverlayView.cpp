/*
 * Hosts the dots control and turns its reports and the keys into calls on the controller. The
 * control covers the whole view and is re-raised each time a slide is shown. Reports go through
 * multitabDelegate, which is null unless the view's delegate also implements
 * MultitabOverlayViewDelegate; otherwise they are dropped.
 */
#include "onboarding/MultitabOverlayView.h"

#include <QResizeEvent>

MultitabOverlayView::MultitabOverlayView(QWidget* parent) : OverlayView(parent) {
    setObjectName(QStringLiteral("MultitabOverlayView"));
    m_dotsSwitcher = new DotsSwitcherControl(this);
    placeDotsSwitcher();
}

void MultitabOverlayView::placeDotsSwitcher() {
    if (!m_dotsSwitcher) return;
    m_dotsSwitcher->setGeometry(rect());
    // The delegate is set again on every call, which makes sure this view is the one that receives
    // the control's reports.
    m_dotsSwitcher->delegate = this;
    m_dotsSwitcher->show();
    m_dotsSwitcher->raise();
    m_dotsSwitcher->update();
}

void MultitabOverlayView::resizeEvent(QResizeEvent* event) {
    OverlayView::resizeEvent(event);
    // Keeps the dots covering the whole view as it follows its host's size.
    if (m_dotsSwitcher) m_dotsSwitcher->setGeometry(rect());
}

// Draws nothing of its own, so only the children show.
void MultitabOverlayView::paintEvent(QPaintEvent*) {}

MultitabOverlayViewDelegate* MultitabOverlayView::multitabDelegate() const {
    return dynamic_cast<MultitabOverlayViewDelegate*>(delegate());
}

void MultitabOverlayView::_keyPressedWithCharacter(uint32_t character) {
    using namespace overlay_keys;
    DotsSwitcherControl* dots = m_dotsSwitcher;
    // Without a dots control, every key goes to the base handling.
    if (!dots) return OverlayView::_keyPressedWithCharacter(character);
    switch (character) {
    case kReturn:
    case kSpace:
    case kRightArrow: dots->selectNextOrFinish(); return;
    case kLeftArrow:
        // On the first slide, Left does nothing. From index 2 it moves to 1, redraws, and
        // notifies, which ends in slide 1 being shown.
        if (dots->selectedIndex >= 1) {
            --dots->selectedIndex;
            dots->update();
            if (dots->delegate) dots->delegate->dotsSwitcherDidChangeSelection(dots);
        }
        return;
    case kEscape:
        // Escape goes through the base delegate to overlayViewMustBeClosed, which removes the
        // whole overlay.
        if (delegate()) delegate()->overlayViewMustBeClosed(this);
        return;
    default: OverlayView::_keyPressedWithCharacter(character);
    }
}

void MultitabOverlayView::dotsSwitcherDidRequestClose(DotsSwitcherControl*) {
    if (auto* d = multitabDelegate()) d->multitabOverlayViewDidRequestClose(this);
}

void MultitabOverlayView::dotsSwitcherDidChangeSelection(DotsSwitcherControl*) {
    if (auto* d = multitabDelegate()) d->multitabOverlayViewDidChangeSelection(this);
}

void MultitabOverlayView::dotsSwitcherDidFinish(DotsSwitcherControl*) {
    if (auto* d = multitabDelegate()) d->multitabOverlayViewDidFinish(this);
}
