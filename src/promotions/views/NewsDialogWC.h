#pragma once

#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/NotificationCenter.h"

class PromoWebView;
class NewsDialogWC;

// The borderless window of the news; closing it in any way tells its
// controller that the news is no longer visible.
class NewsWindow : public QWidget {
    Q_OBJECT
public:
    explicit NewsWindow(NewsDialogWC* controller);

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    NewsDialogWC* m_controller;
};

// The news popup: shows the news page at a point, fades in, follows the
// page's size and marks the news as read. One shared controller, reused; its
// page (and with it the web engine's page process) exists only while it
// shows.
class NewsDialogWC : public QObject {
    Q_OBJECT
public:
    static NewsDialogWC& shared();
    static void resetSharedForTesting();
    // Drops the shared controller and its window (at the end, while the
    // application object still exists).
    static void releaseShared();
    // Where the news places itself when it opens by itself (the shell's main
    // window); none: the centre of the main screen.
    static void setMainWindowProvider(std::function<QWidget*()> provider);

    NewsDialogWC();
    ~NewsDialogWC() override;

    // `position` in screen coordinates; `anchor` is the point of the window
    // placed there, as fractions of its size from its bottom-left corner
    // ((1, 1): top-right, (0.5, 0.5): centre). It opens with the focus.
    // Nothing while visible.
    void showAtPosition(QPointF position, QPointF anchor);
    void close();
    bool isVisible() const { return m_visible; }
    bool isLoaded() const { return m_isLoaded; }
    NewsWindow* window() const { return m_window; }
    // The page's view while the window shows; nothing otherwise.
    PromoWebView* webView() const { return m_webView; }

    // Opens the news by itself: now when the home folder is known to be
    // accessible, otherwise once that access is reported.
    static void showAutomatically();
    // The placement of an automatic showing.
    void showWindowAutomatically();

    void reloadContent();
    void recalculateWindowFrame();

private:
    friend class NewsWindow;
    void windowClosed() { m_visible = false; }
    void makeWebView();
    void releaseWebView();

    NewsWindow* m_window;
    PromoWebView* m_webView = nullptr;
    QPointF m_position;
    QPointF m_anchor;
    bool m_visible = false;
    bool m_isLoaded = false;
    platform::ObserverToken m_changedObserver;
};
