#pragma once

#include <QPointer>

#include "ui-kit/DraggableWindow.h"

class WatcherOfferWindow;

class WatcherOfferWindowDelegate {
public:
    virtual ~WatcherOfferWindowDelegate() = default;
    virtual void watcherOfferWindowShouldBeClosedAutomatically(WatcherOfferWindow* window) = 0;
};

// The offer popup's window: frameless, transparent around its content, able
// to become the active window. When it stops being the active window it
// closes at once and tells its delegate a tenth of a second later, so the
// click that took the focus away cannot reopen it in the same turn.
class WatcherOfferWindow : public NSWindowKeyMainAcceptable {
    Q_OBJECT
public:
    static constexpr double kResignDelaySeconds = 0.1;

    WatcherOfferWindow();

    // Held weakly: the delegate owns the window and clears itself first.
    void setWatcherOfferWindowDelegate(WatcherOfferWindowDelegate* delegate) { m_delegate = delegate; }
    WatcherOfferWindowDelegate* watcherOfferWindowDelegate() const { return m_delegate; }
    // While the controller fades the window out, losing the focus is no
    // dismissal of its own.
    void setClosingByController(bool closing) { m_closingByController = closing; }

    // The window stopped being key or main.
    void windowDidResignKeyOrMain();

protected:
    bool event(QEvent* event) override;

private:
    WatcherOfferWindowDelegate* m_delegate = nullptr;
    bool m_closingByController = false;
};
