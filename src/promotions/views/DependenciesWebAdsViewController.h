#pragma once

#include <QWidget>

#include "platform/NotificationCenter.h"

class PromoWebView;

// The advertisement strip of the bottom bar: the downloaded advertisement
// page, told by a script call which of its advertisements to show.
class DependenciesWebAdsViewController : public QWidget {
    Q_OBJECT
public:
    explicit DependenciesWebAdsViewController(QWidget* parent = nullptr);

    PromoWebView* webView() const { return m_webView; }
    // The advertisement page when one can be shown, else the text "off".
    void reloadAdvertisementContent();

private:
    PromoWebView* m_webView;
    bool m_showingAdvertisement = false;
    platform::ObserverToken m_changedObserver;
};
