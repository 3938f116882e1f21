#include "promotions/views/DependenciesWebAdsViewController.h"

#include <QVBoxLayout>
#include <QWebEngineSettings>

#include "promotions/HTMLDownloader.h"
#include "promotions/PromoManager.h"
#include "promotions/PromoManagerDefaults.h"
#include "promotions/views/PromoWebView.h"
#include "ui-kit/WorkspaceRequests.h"

DependenciesWebAdsViewController::DependenciesWebAdsViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DependenciesWebAdsView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_webView = new PromoWebView(this);
    m_webView->setObjectName(QStringLiteral("AdvertisementWebView"));
    layout->addWidget(m_webView);
    m_webView->promoPage()->policy().allowAboutBlank = true;
    m_webView->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    // A clicked link goes to the browser; when nothing could open it, the
    // user is told on this window.
    m_webView->promoPage()->setBrowserOpener(
        [this](const QString& url) { WorkspaceRequests::openURL(url.toStdString(), this); });
    connect(m_webView, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (!ok || !m_showingAdvertisement) return;
        // The page picks its advertisement from the count; the one value in
        // the script is a number formatted here.
        const quint64 number = getShowNumberOfAd();
        // Where the page's scripts are off (as root) it shows as it is.
        if (!m_webView->page()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled)) return;
        m_webView->page()->runJavaScript(QStringLiteral("showAdWithNumber(%1);").arg(number));
    });
    reloadAdvertisementContent();
    m_changedObserver = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(PromoManager::kAdvertisementHtmlChangedNotificationName),
        [this](const platform::Notification&) { reloadAdvertisementContent(); });
}

void DependenciesWebAdsViewController::reloadAdvertisementContent() {
    auto& manager = PromoManager::GetInstance();
    m_showingAdvertisement = false;
    if (manager.isNeedShowAdvertisement()) {
        if (const auto page = manager.getAdsDownloader()->getHtmlURL())
            m_showingAdvertisement = m_webView->loadPageFile(*page);
        return;
    }
    m_webView->showFixedText(QStringLiteral("off"));
}
