/*
 * Turns deactivation into an immediate close and a delegate call 0.1 s later, unless the window is
 * hidden or its controller is fading it out.
 */
#include "recommendations/WatcherOfferWindow.h"

#include <QEvent>

#include "platform/Dispatch.h"

WatcherOfferWindow::WatcherOfferWindow() {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("WatcherOfferWindow"));
}

void WatcherOfferWindow::windowDidResignKeyOrMain() {
    if (!isVisible() || m_closingByController) return;
    close();
    QPointer<WatcherOfferWindow> self = this;
    // The QPointer skips the call if the window is deleted meanwhile.
    platform::mainQueue().after(kResignDelaySeconds, [self] {
        if (self && self->m_delegate) self->m_delegate->watcherOfferWindowShouldBeClosedAutomatically(self);
    });
}

bool WatcherOfferWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate) windowDidResignKeyOrMain();
    return NSWindowKeyMainAcceptable::event(event);
}
