/*
 * Shows an overlay view over a host widget and keeps it there. showOverlayOnViewAnimated parents
 * the view to the host, sizes it to the host, runs the appear hooks, installs an
 * OverlayHostWatcher and queues the fade. The watcher resizes the view with the host and, on a
 * window resize, queues one recomputation of the holes. Queued work holds a weak_ptr to m_self,
 * which only the controller owns, so the work does nothing once the controller is destroyed.
 * Removal runs the disappear hook, drops the watcher, unparents the view and tells the delegate.
 */
#include "onboarding/OverlayVC.h"

#include <QEvent>
#include <QMainWindow>
#include <QWidget>

#include "foundation/AppNotification.h"
#include "platform/Dispatch.h"
#include "shell/MainDraggableWindow.h"
#include "ui-kit/AnimationManager.h"
#include "ui-kit/MacGeometry.h"
#include "ui-kit/WidgetAnimations.h"

// Keeps a shown overlay view covering its host, and tells the controller
// when the host's window changed its size.
class OverlayHostWatcher : public QObject {
public:
    OverlayHostWatcher(QWidget* host, QWidget* view, std::function<void()> windowResized)
        : m_host(host), m_window(host->window()), m_view(view), m_windowResized(std::move(windowResized)) {
        m_host->installEventFilter(this);
        // When the host is itself a window, the single filter serves both roles: one Resize event
        // both resizes the view and reports a window resize.
        if (m_window && m_window != m_host) m_window->installEventFilter(this);
    }
    ~OverlayHostWatcher() override {
        // The QPointers skip objects that are already destroyed.
        if (m_host) m_host->removeEventFilter(this);
        if (m_window) m_window->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Always returns false, so the host and the window still receive every event.
        if (event->type() != QEvent::Resize) return false;
        if (watched == m_host && m_view) m_view->setGeometry(m_host->rect());
        if (watched == m_window) m_windowResized();
        return false;
    }

private:
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_view;
    std::function<void()> m_windowResized;
};

// m_self points back at this controller; weak copies of it decide whether queued blocks still run.
OverlayVC::OverlayVC() : m_self(std::make_shared<OverlayVC*>(this)) {
    // The block captures a raw this. It is held by m_closeObserver, which the destructor resets
    // before anything else.
    m_closeObserver = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(kCloseOverlayNotificationName), [this](const platform::Notification&) { hideOverlay(); });
}

OverlayVC::~OverlayVC() {
    m_closeObserver.reset();
    m_hostWatcher.reset();
    // The view is deleted even while it is parented to a host. If Qt has already destroyed it,
    // data() is null and the delete does nothing.
    delete m_view.data();
}

std::string_view OverlayVC::closeOverlayNotification() { return kCloseOverlayNotificationName; }

void OverlayVC::postCloseOverlayNotification() {
    platform::NotificationCenter::defaultCenter().post(std::string(kCloseOverlayNotificationName));
}

OverlayView* OverlayVC::view() {
    if (!m_view) {
        m_view = _viewFactoryMethod();
        // The controller becomes the delegate even when the factory has set one already.
        if (m_view) m_view->setDelegate(this);
    }
    return m_view;
}

// Unlike a view made by the factory, a view given here does not get the controller as its
// delegate.
void OverlayVC::setView(OverlayView* view) { m_view = view; }

OverlayView* OverlayVC::_viewFactoryMethod() { return new OverlayView; }

void OverlayVC::showOverlayOnView(QWidget* host) { showOverlayOnViewAnimated(host, true); }

void OverlayVC::showOverlayOnViewAnimated(QWidget* host, bool animated) {
    if (!_canBeShown()) return;
    OverlayView* overlay = view();
    if (!overlay || !host) return;
    _overlayViewWillAppear();
    WidgetAnimations::removeAllAnimations(overlay);
    // When animated, the view is placed at opacity 0 and stays invisible until the queued fade
    // runs on a later turn.
    WidgetAnimations::setOpacity(overlay, animated ? 0.0 : 1.0);
    overlay->setParent(host);
    overlay->setGeometry(host->rect());
    overlay->show();
    overlay->raise();
    watchHost(host);
    _overlayViewDidAppear();
    if (animated) {
        std::weak_ptr<OverlayVC*> weak = m_self;
        platform::mainQueue().async([weak] {
            // If the controller has been destroyed before the queue gets to this block, the lock
            // fails and nothing runs.
            if (auto self = weak.lock()) (*self)->animateIt();
        });
    }
    // Focus lets key presses reach the overlay view's key handling.
    overlay->setFocus(Qt::OtherFocusReason);
}

void OverlayVC::showOverlayOnWindowContainedView(QWidget* view, bool) {
    if (!view) return;
    QWidget* window = view->window();
    // The main window keeps its content in a view of its own, below its menu bar.
    QWidget* content = window;
    // A MainDraggableWindow's content view comes first, then a QMainWindow's central widget, and
    // otherwise the window itself.
    if (auto* main = qobject_cast<MainDraggableWindow*>(window); main && main->contentView())
        content = main->contentView();
    else if (auto* qtMain = qobject_cast<QMainWindow*>(window); qtMain && qtMain->centralWidget())
        content = qtMain->centralWidget();
    showOverlayOnView(content);
}

void OverlayVC::animateIt() {
    // The delegate hears this before the view is checked, so it is told even when the view is
    // gone.
    if (m_delegate) m_delegate->overlayVCWillBeShown(this);
    OverlayView* overlay = m_view;
    if (!overlay) return;
    Animation fade = AnimationManager::opacityAnimationFromTo(0, 1);
    fade.duration = kFadeDuration;
    WidgetAnimations::setOpacity(overlay, 1);
    WidgetAnimations::addAnimation(overlay, fade, "fade-in");
}

void OverlayVC::watchHost(QWidget* host) {
    std::weak_ptr<OverlayVC*> weak = m_self;
    // pending is shared by the watcher's closure and the queued block. Three resize events in one
    // turn queue only one _screenDidResize, and the flag clears when that block runs.
    auto pending = std::make_shared<bool>(false);
    m_hostWatcher = std::make_unique<OverlayHostWatcher>(host, m_view, [weak, pending] {
        // The window's own layout places the controls after this event
        // reaches us: the holes follow on the next turn, once per burst.
        if (*pending) return;
        *pending = true;
        platform::mainQueue().async([weak, pending] {
            *pending = false;
            if (auto self = weak.lock()) (*self)->_screenDidResize();
        });
    });
}

void OverlayVC::resetOverlayKeyFrames() {
    _resetOverlayKeyFrames();
    keyFramesDidChange();
}

void OverlayVC::keyFramesDidChange() {
    if (m_view) m_view->update();
}

void OverlayVC::hideOverlay() { removeOverlayViewFromSuperview(); }

void OverlayVC::overlayViewMustBeClosed(OverlayView*) { removeOverlayViewFromSuperview(); }

void OverlayVC::removeOverlayViewFromSuperview() {
    _overlayViewWillDisappear();
    // The watcher is dropped first, so later host resizes no longer touch the detached view.
    m_hostWatcher.reset();
    if (m_view) {
        m_view->hide();
        m_view->setParent(nullptr);
    }
    if (m_delegate) m_delegate->overlayVCWasClosed(this);
}

void OverlayVC::setRectForKey(const QRectF& rect, const std::string& key) {
    if (rect.width() == 0 || rect.height() == 0) return;
    if (OverlayView* overlay = view()) overlay->setRectForKey(rect, key);
}

QRectF OverlayVC::macRectOfViewIn(const QWidget& view, const QWidget& target) {
    // The mapping goes through global coordinates, so the two widgets need not share a parent; the
    // result is then flipped into target's bottom-left coordinates.
    const QPointF topLeft = target.mapFromGlobal(view.mapToGlobal(QPointF(0, 0)));
    return macRectFromQt(QRectF(topLeft, QSizeF(view.size())), target.height());
}

void OverlayVC::setViewRectForKey(QWidget* target, const std::string& key) {
    OverlayView* overlay = view();
    if (!target || !overlay) return;
    setRectForKey(macRectOfViewIn(*target, *overlay), key);
}

void OverlayVC::removeAllRectValues() {
    if (OverlayView* overlay = view()) overlay->removeAllRectValues();
}
