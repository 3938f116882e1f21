#include "promotions/views/PromoWebView.h"

#include <QFileInfo>
#include <QLibrary>
#include <QVBoxLayout>
#include <iostream>

#include "platform/Bundle.h"
#include "platform/FileManager.h"
#include "promotions/views/PromoPageBackend.h"

namespace {

// The web engine module: in the program's bundle, or where the build put it
// (tests and tools run outside the bundle). Loaded once, kept for the run.
PromoPageBackendFactory backendFactory() {
    static const PromoPageBackendFactory factory = []() -> PromoPageBackendFactory {
        std::vector<QString> candidates;
        if (auto bundle = platform::Bundle::mainBundle())
            candidates.push_back(QString::fromStdString(bundle->bundlePath()) +
                                 QStringLiteral("/Contents/PlugIns/libbrisqo_webpages.so"));
#ifdef BRISQO_WEBPAGES_MODULE
        candidates.push_back(QStringLiteral(BRISQO_WEBPAGES_MODULE));
#endif
        QString errors;
        for (const QString& path : candidates) {
            if (!QFileInfo::exists(path)) continue;
            QLibrary module(path);
            if (module.load())
                if (auto make = reinterpret_cast<PromoPageBackendFactory>(module.resolve(kPromoPageBackendFactoryName)))
                    return make;
            errors += module.errorString() + QLatin1Char(' ');
        }
        std::cerr << "Brisqo_Pro: the promotion pages cannot be shown: no web engine module "
                  << errors.toStdString() << std::endl;
        return nullptr;
    }();
    return factory;
}

}  // namespace

PromoWebView::PromoWebView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (auto make = backendFactory()) m_backend.reset(make(this));
    if (!m_backend) return;
    layout->addWidget(m_backend->view());
    m_backend->setCloseHandler([this] { emit closeRequested(); });
    m_backend->setLoadFinishedHandler([this](bool ok) { emit loadFinished(ok); });
}

PromoWebView::~PromoWebView() = default;

PromoLinkPolicy& PromoWebView::policy() { return m_backend ? m_backend->policy() : m_noPagePolicy; }

void PromoWebView::setBrowserOpener(std::function<void(const QString&)> opener) {
    if (m_backend) m_backend->setBrowserOpener(std::move(opener));
}

void PromoWebView::setScrollBarsShown(bool shown) {
    if (m_backend) m_backend->setScrollBarsShown(shown);
}

void PromoWebView::runJavaScript(const QString& script) {
    if (m_backend) m_backend->runJavaScript(script);
}

QUrl PromoWebView::url() const { return m_backend ? m_backend->url() : QUrl(); }

QString PromoWebView::title() const { return m_backend ? m_backend->title() : QString(); }

bool PromoWebView::loadPageFile(const std::string& logicalPath) {
    if (!m_backend) return false;
    const auto physical = platform::resolvedPhysicalPath(logicalPath, true);
    if (!physical) return false;
    const QFileInfo file(QString::fromStdString(*physical));
    m_backend->setFolder(file.absolutePath());
    m_backend->load(QUrl::fromLocalFile(file.absoluteFilePath()));
    return true;
}

void PromoWebView::showFixedText(const QString& html) {
    if (!m_backend) return;
    m_backend->setFolder(QString());
    m_backend->policy().programTextPending = true;
    m_backend->setHtml(html);
}
