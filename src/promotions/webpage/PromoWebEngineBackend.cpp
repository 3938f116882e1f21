// The web engine side of the promotion pages, built as a module that the
// program loads when it makes its first page (PromoWebView).
#include <QCoreApplication>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <mutex>

#include "promotions/views/PromoPageBackend.h"

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

namespace {

// The web engine shares its textures with the views through one global
// OpenGL context, which it makes itself only when it is loaded before the
// application object; loaded later, it is made here, before the first view.
void ensureShareContext() {
    static bool done = false;
    if (done) return;
    done = true;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    if (qt_gl_global_share_context()) return;
    auto* context = new QOpenGLContext;  // kept for the run, as the engine's own would be
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create()) {
        delete context;
        return;
    }
    qt_gl_set_global_share_context(context);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

// Lets through only what a promotion page may load.
class PromoRequestInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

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
            allowed = m_policy.isInsideFolder(url.toLocalFile());
        }
        if (!allowed) info.block(true);
    }

private:
    std::mutex m_mutex;
    PromoLinkPolicy m_policy;
};

// A web page locked down for promotion content: no remote requests (an
// interceptor lets only file: addresses inside the page folder and data:
// through), no plug-ins, no local access to remote addresses, no windows
// opened by scripts, nothing of the program exposed to the page.
class PromoWebPage : public QWebEnginePage {
public:
    PromoWebPage(QWebEngineProfile* profile, PromoRequestInterceptor* interceptor, QObject* parent);

    PromoLinkPolicy& policy() { return m_policy; }
    void setFolder(const QString& physicalFolder);
    std::function<void(const QString&)> opener;
    std::function<void()> closeHandler;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    PromoLinkPolicy m_policy;
    PromoRequestInterceptor* m_interceptor;
};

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
}

void PromoWebPage::setFolder(const QString& physicalFolder) {
    m_policy.folder = physicalFolder;
    m_interceptor->setFolder(physicalFolder);
}

bool PromoWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    const bool userClicked = type == NavigationTypeLinkClicked;
    const PromoLinkAction action = m_policy.decide(url, userClicked);
    if (url.scheme() == QLatin1String("data") && isMainFrame) m_policy.programTextPending = false;
    switch (action) {
        case PromoLinkAction::Load: return true;
        case PromoLinkAction::Close:
            if (closeHandler) closeHandler();
            return false;
        case PromoLinkAction::OpenInBrowser:
            if (opener) opener(url.toString(QUrl::FullyEncoded));
            return false;
        case PromoLinkAction::Ignore: return false;
    }
    return false;
}

// One page with its own off-the-record profile.
class WebEngineBackend final : public PromoPageBackend {
public:
    explicit WebEngineBackend(QWidget* parent) {
        ensureShareContext();
        m_view = new QWebEngineView(parent);
        // No storage name: off the record, nothing kept on disk.
        auto* profile = new QWebEngineProfile(m_view);
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        auto* interceptor = new PromoRequestInterceptor(profile);
        profile->setUrlRequestInterceptor(interceptor);
        m_page = new PromoWebPage(profile, interceptor, m_view);
        m_view->setPage(m_page);
        m_view->setContextMenuPolicy(Qt::NoContextMenu);
        QObject::connect(m_view, &QWebEngineView::loadFinished, m_view, [this](bool ok) {
            if (m_loadFinished) m_loadFinished(ok);
        });
    }
    ~WebEngineBackend() override {
        // The page goes before its profile, which goes with the view.
        delete m_page;
        delete m_view;
    }

    QWidget* view() override { return m_view; }
    PromoLinkPolicy& policy() override { return m_page->policy(); }
    void setFolder(const QString& physicalFolder) override { m_page->setFolder(physicalFolder); }
    void load(const QUrl& url) override { m_page->load(url); }
    void setHtml(const QString& html) override { m_page->setHtml(html); }
    void setBrowserOpener(std::function<void(const QString&)> opener) override { m_page->opener = std::move(opener); }
    void setCloseHandler(std::function<void()> handler) override { m_page->closeHandler = std::move(handler); }
    void setLoadFinishedHandler(std::function<void(bool)> handler) override { m_loadFinished = std::move(handler); }
    void setScrollBarsShown(bool shown) override {
        m_view->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, shown);
    }
    void runJavaScript(const QString& script) override { m_page->runJavaScript(script); }
    QUrl url() const override { return m_view->url(); }
    QString title() const override { return m_view->title(); }

private:
    QWebEngineView* m_view;
    PromoWebPage* m_page;
    std::function<void(bool)> m_loadFinished;
};

}  // namespace

extern "C" Q_DECL_EXPORT PromoPageBackend* brisqoCreatePromoPageBackend(QWidget* parent) {
    return new WebEngineBackend(parent);
}
