#pragma once

#include <QPointer>
#include <QRectF>
#include <memory>
#include <string>
#include <string_view>

#include "onboarding/OverlayView.h"
#include "platform/NotificationCenter.h"
#include "shell/OnboardingInterfaces.h"

class QWidget;
class OverlayHostWatcher;

// The controller of one overlay view: puts it over a host with a short fade,
// keeps its holes in step with the window's size, and takes it away when a
// key asks for it, when its owner closes it, or when anybody posts the
// program-wide close notification. Subclasses change what is shown through
// the hooks whose names begin with an underscore.
//
// Closing does not look at whether the overlay is on screen: every living
// controller closes on the close notification and tells its delegate, so a
// delegate must accept overlayVCWasClosed at any time.
class OverlayVC : public OverlayVCInterface, public OverlayViewDelegate {
public:
    static constexpr double kFadeDuration = 0.5;

    OverlayVC();
    ~OverlayVC() override;
    OverlayVC(const OverlayVC&) = delete;
    OverlayVC& operator=(const OverlayVC&) = delete;

    static std::string_view closeOverlayNotification();
    // Closes every overlay alive.
    static void postCloseOverlayNotification();

    // Made by _viewFactoryMethod on first use; the controller becomes its delegate.
    OverlayView* view();
    void setView(OverlayView* view);

    OverlayVCDelegate* delegate() const { return m_delegate; }
    void setDelegate(OverlayVCDelegate* delegate) override { m_delegate = delegate; }
    bool isVisibleForUser() const override { return m_isVisibleForUser; }

    virtual void showOverlayOnView(QWidget* host);
    virtual void showOverlayOnViewAnimated(QWidget* host, bool animated);
    // Over the content view of the view's window, always with the fade.
    void showOverlayOnWindowContainedView(QWidget* view, bool animated) override;

    void hideOverlay();
    void overlayViewMustBeClosed(OverlayView* view) override;
    void removeOverlayViewFromSuperview();

    // A rectangle of the view's macOS coordinates; an empty one is ignored.
    void setRectForKey(const QRectF& rect, const std::string& key);
    // The view's bounds in the overlay view's coordinates; nothing without a view.
    void setViewRectForKey(QWidget* view, const std::string& key);
    void removeAllRectValues();

    // A view's bounds as a rectangle of `target`'s macOS coordinates.
    static QRectF macRectOfViewIn(const QWidget& view, const QWidget& target);

protected:
    virtual bool _canBeShown() { return true; }
    virtual void _overlayViewWillAppear() { m_isVisibleForUser = true; }
    virtual void _overlayViewDidAppear() { resetOverlayKeyFrames(); }
    virtual void _overlayViewWillDisappear() { m_isVisibleForUser = false; }
    virtual OverlayView* _viewFactoryMethod();
    virtual void _resetOverlayKeyFrames() { removeAllRectValues(); }
    // The window was resized: the holes are computed anew.
    void _screenDidResize() { resetOverlayKeyFrames(); }
    // _resetOverlayKeyFrames, then the view is laid out and drawn anew.
    void resetOverlayKeyFrames();
    virtual void keyFramesDidChange();

    // Lets queued work find out whether the controller still lives.
    std::weak_ptr<OverlayVC*> weakSelf() const { return m_self; }

private:
    void animateIt();
    void watchHost(QWidget* host);

    QPointer<OverlayView> m_view;
    OverlayVCDelegate* m_delegate = nullptr;
    bool m_isVisibleForUser = false;
    std::shared_ptr<OverlayVC*> m_self;
    platform::ObserverToken m_closeObserver;
    std::unique_ptr<OverlayHostWatcher> m_hostWatcher;
};
