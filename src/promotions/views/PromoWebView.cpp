/*
 * Shows promotion content in a web view whose page may load only files inside one folder, data:
 * addresses and, where allowed, about:blank. Two gates share that folder. PromoLinkPolicy judges
 * each navigation in acceptNavigationRequest, and PromoRequestInterceptor blocks every other
 * request on the profile, subresources included. PromoWebPage::setFolder writes the folder into
 * both, so loadPageFile and showFixedText set it before they load. The view owns an off-the-record
 * profile that holds the interceptor and must outlive the page.
 */
#include "promotions/views/PromoWebView.h"

#include <QDir>
#include <QFileInfo>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

#include "platform/FileManager.h"
#include "promotions/views/PromoWebEngine.h"

// Lets through only what a promotion page may load.
class PromoRequestInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    // Writing under the lock means a request being checked sees either the old folder or the new
    // one, never a string being replaced.
    void setFolder(const QString& folder) {
        std::lock_guard lock(m_mutex);
        m_policy.folder = folder;
    }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QUrl url = info.requestUrl();
        const QString scheme = url.scheme().toLower();
        bool allowed = scheme == QLatin1String("data");
        if (scheme == QLatin1String("file")) {
            std::lock_guard lock(m_mutex);
            // The interceptor's own policy copy only ever gets its folder set; the other flags
            // stay at their defaults and are not consulted here.
            allowed = m_policy.isInsideFolder(url.toLocalFile());
        }
        if (!allowed) info.block(true);
    }

private:
    std::mutex m_mutex;
    PromoLinkPolicy m_policy;
};

bool PromoLinkPolicy::isInsideFolder(const QString& physicalPath) const {
    if (folder.isEmpty() || physicalPath.isEmpty()) return false;
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalFile = QFileInfo(physicalPath).canonicalFilePath();
    // canonicalFilePath follows symbolic links and is empty for anything that does not exist, so a
    // missing file, or a link leading outside the folder, is refused.
    if (canonicalFolder.isEmpty() || canonicalFile.isEmpty()) return false;
    // The trailing '/' keeps /p/promo2/a.html from matching the folder /p/promo, and it also
    // excludes the folder itself.
    return canonicalFile.startsWith(canonicalFolder + QLatin1Char('/'));
}

PromoLinkAction PromoLinkPolicy::decide(const QUrl& url, bool userClicked) const {
    const QString text = url.toString(QUrl::FullyEncoded);
    if (allowClose && text == QLatin1String("app://close")) return PromoLinkAction::Close;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("file"))
        return isInsideFolder(url.toLocalFile()) ? PromoLinkAction::Load : PromoLinkAction::Ignore;
    if (scheme == QLatin1String("data")) return programTextPending ? PromoLinkAction::Load : PromoLinkAction::Ignore;
    if (allowAboutBlank && text == QLatin1String("about:blank")) return PromoLinkAction::Load;
    // A script redirect to https is ignored, because only a user click with a host opens the
    // browser.
    if (scheme == QLatin1String("https") && userClicked && !url.host().isEmpty()) return PromoLinkAction::OpenInBrowser;
    return PromoLinkAction::Ignore;
}

PromoWebPage::PromoWebPage(QWebEngineProfile* profile, PromoRequestInterceptor* interceptor, QObject* parent)
    : QWebEnginePage(profile, parent), m_interceptor(interceptor) {
    auto* s = settings();
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);  // the folder only (interceptor)
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    s->setAttribute(QWebEngineSettings::XSSAuditingEnabled, true);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    // Scripts are switched on per page at construction, following pageScriptsAllowed().
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, PromoWebEngine::pageScriptsAllowed());
}

// Both copies must change together, because an empty folder has to shut out file: loading for
// navigations and for requests alike.
void PromoWebPage::setFolder(const QString& physicalFolder) {
    m_policy.folder = physicalFolder;
    m_interceptor->setFolder(physicalFolder);
}

bool PromoWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    const bool userClicked = type == NavigationTypeLinkClicked;
    const PromoLinkAction action = m_policy.decide(url, userClicked);
    // The flag clears as soon as the main-frame data: navigation has been judged. The one setHtml
    // passes, and any later main-frame data: navigation is ignored.
    if (url.scheme() == QLatin1String("data") && isMainFrame) m_policy.programTextPending = false;
    switch (action) {
        case PromoLinkAction::Load: return true;
        // Close and OpenInBrowser return false so the view keeps its current content. When no
        // opener is set, the link does nothing.
        case PromoLinkAction::Close: emit closeRequested(); return false;
        case PromoLinkAction::OpenInBrowser:
            if (m_opener) m_opener(url.toString(QUrl::FullyEncoded));
            return false;
        case PromoLinkAction::Ignore: return false;
    }
    return false;
}

namespace {

// The engine's graphics side exists before the view does.
QWidget* preparedParent(QWidget* parent) {
    // This runs inside the base-class initializer, so prepareForPage happens before the
    // QWebEngineView constructor, which no statement in the constructor body could precede.
    PromoWebEngine::prepareForPage();
    return parent;
}

}  // namespace

PromoWebView::PromoWebView(QWidget* parent) : QWebEngineView(preparedParent(parent)) {
    // No storage name: off the record, nothing kept on disk.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    // The interceptor is parented to the profile, so it lives exactly as long as the profile that
    // calls it.
    m_interceptor = new PromoRequestInterceptor(m_profile);
    m_profile->setUrlRequestInterceptor(m_interceptor);
    m_page = new PromoWebPage(m_profile, m_interceptor, this);
    setPage(m_page);
    setContextMenuPolicy(Qt::NoContextMenu);
}

PromoWebView::~PromoWebView() {
    // The page goes before its profile.
    delete m_page;
    // The view's children would otherwise be destroyed in the order they were added, which puts
    // the profile first.
    m_page = nullptr;
}

bool PromoWebView::loadPageFile(const std::string& logicalPath) {
    // When the path cannot be resolved, the method returns before the folder or the page changes,
    // so the current content stays.
    const auto physical = platform::resolvedPhysicalPath(logicalPath, true);
    if (!physical) return false;
    const QFileInfo file(QString::fromStdString(*physical));
    // The file's directory becomes the folder. Example: /p/promo/index.html makes
    // /p/promo/img/a.png readable, but not /p/other/b.png.
    m_page->setFolder(file.absolutePath());
    m_page->load(QUrl::fromLocalFile(file.absoluteFilePath()));
    return true;
}

void PromoWebView::showFixedText(const QString& html) {
    // Clearing the folder keeps the fixed text from loading any file:. The pending flag must be
    // set before setHtml so that its data: navigation is accepted.
    m_page->setFolder(QString());
    m_page->policy().programTextPending = true;
    m_page->setHtml(html);
}
