#pragma once

#include <QObject>
#include <QWidget>

#include "platform/NotificationCenter.h"

class PromoWebView;

// The product catalogue window: sized by the catalogue page around its
// centre, hidden (not destroyed) when closed. One shared controller; its page
// (and with it the web engine's page process) exists only while it shows.
class PellomarDialogWC : public QObject {
    Q_OBJECT
public:
    static PellomarDialogWC& shared();
    static void resetSharedForTesting();
    // Drops the shared controller and its window (at the end, while the
    // application object still exists).
    static void releaseShared();

    PellomarDialogWC();
    ~PellomarDialogWC() override;

    // Shows the shared controller's window and brings it to the front.
    static void pleaseShowWindow();
    // At the start of each scan: shows the catalogue by itself when due.
    static void pleaseShowWindowIfNeedAutomatically();
    // Hides the shared controller's window (Escape, the hidden close button).
    static void closePellomarWC();

    QWidget* window() const { return m_window; }
    // The page's view while the window shows; nothing otherwise.
    PromoWebView* webView() const { return m_webView; }
    void reloadContent();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeWebView();
    void releaseWebView();

    QWidget* m_window;
    // Placed over the program's active window (or the screen's middle) the
    // first time it shows; afterwards it stays where the user left it.
    bool m_placed = false;
    PromoWebView* m_webView = nullptr;
    platform::ObserverToken m_changedObserver;
};
