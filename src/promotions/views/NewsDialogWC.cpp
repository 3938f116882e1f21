#include "promotions/views/NewsDialogWC.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>
#include <memory>
#include <utility>

#include "promotions/HTMLDownloader.h"
#include "promotions/PromoManager.h"
#include "promotions/views/PromoWebView.h"
#include "ui-kit/ProgramWindows.h"
#include "ui-kit/WorkspaceRequests.h"

namespace {

constexpr const char* kOopsText = "<html><body><p>Oops</p></body></html>";

// Never destroyed by the exit handlers: the window holds a web page, and
// the web engine may end the program from inside its library (exit(1), when
// it refuses to start), with its own objects half gone. The window goes in
// releaseShared, while the program ends in order.
std::unique_ptr<NewsDialogWC>& sharedSlot() {
    static auto* instance = new std::unique_ptr<NewsDialogWC>;
    return *instance;
}

std::function<QWidget*()>& mainWindowProvider() {
    static std::function<QWidget*()> provider;
    return provider;
}

}  // namespace

NewsWindow::NewsWindow(NewsDialogWC* controller)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), m_controller(controller) {
    setObjectName(QStringLiteral("NewsWindow"));
    setAttribute(Qt::WA_TranslucentBackground);
}

void NewsWindow::closeEvent(QCloseEvent* event) {
    m_controller->windowClosed();
    QWidget::closeEvent(event);
}

void NewsWindow::hideEvent(QHideEvent* event) {
    // Hidden by the program or the user, not minimised: its page goes.
    // Minimised (a Hide of the program) it still shows, and a request for
    // the news brings the same window back.
    if (!event->spontaneous()) {
        m_controller->releaseWebView();
        m_controller->windowClosed();
    }
    QWidget::hideEvent(event);
}

NewsDialogWC& NewsDialogWC::shared() {
    auto& slot = sharedSlot();
    if (!slot) slot = std::make_unique<NewsDialogWC>();
    return *slot;
}

void NewsDialogWC::resetSharedForTesting() { sharedSlot().reset(); }
void NewsDialogWC::releaseShared() { sharedSlot().reset(); }

void NewsDialogWC::setMainWindowProvider(std::function<QWidget*()> provider) {
    mainWindowProvider() = std::move(provider);
}

NewsDialogWC::NewsDialogWC() {
    m_window = new NewsWindow(this);
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    m_changedObserver = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(PromoManager::kNewsHtmlChangedNotificationName),
        [this](const platform::Notification&) { reloadContent(); });
    reloadContent();
}

void NewsDialogWC::makeWebView() {
    if (m_webView) return;
    m_webView = new PromoWebView(m_window);
    m_webView->setObjectName(QStringLiteral("NewsWebView"));
    m_window->layout()->addWidget(m_webView);
    m_webView->promoPage()->policy().allowClose = true;
    // A clicked link goes to the browser; when nothing could open it, the
    // user is told on this window.
    m_webView->promoPage()->setBrowserOpener(
        [this](const QString& url) { WorkspaceRequests::openURL(url.toStdString(), m_window); });
    connect(m_webView->promoPage(), &PromoWebPage::closeRequested, this, &NewsDialogWC::close);
    connect(m_webView, &QWebEngineView::loadFinished, this, [this](bool) {
        m_isLoaded = true;
        recalculateWindowFrame();
    });
}

void NewsDialogWC::releaseWebView() {
    if (!m_webView) return;
    // Later: the close may come from the page itself, inside its own call.
    PromoWebView* view = std::exchange(m_webView, nullptr);
    view->hide();
    view->deleteLater();
    m_isLoaded = false;
}

NewsDialogWC::~NewsDialogWC() { delete m_window; }

void NewsDialogWC::reloadContent() {
    m_isLoaded = false;
    recalculateWindowFrame();
    // The page loads when the window shows.
    if (!m_webView) return;
    const auto& news = PromoManager::GetInstance().getNewsDowloader();
    const auto page = news ? news->getHtmlURL() : std::nullopt;
    if (!page || !m_webView->loadPageFile(*page)) m_webView->showFixedText(QString::fromLatin1(kOopsText));
}

void NewsDialogWC::recalculateWindowFrame() {
    // The page scrolls inside the web view, which keeps no scroller of its own
    // beside the page: the scroller width is 0.
    const float scrollerWidth = 0;
    m_window->layout()->setGeometry(m_window->rect());
    const float extraHeight = m_webView ? float(m_window->height() - m_webView->height()) : 0.0f;
    const auto& news = PromoManager::GetInstance().getNewsDowloader();
    const auto size = news ? news->getWindowSize() : HTMLWindowSize{};
    const float width = float(size.width) + scrollerWidth - (m_isLoaded ? 0.0f : 1.0f);
    const float height = float(size.height) + extraHeight;
    // The anchor counts from the bottom-left corner, y upwards.
    const float x = float(m_position.x()) - float(m_anchor.x()) * width;
    const float y = float(m_position.y()) - (1.0f - float(m_anchor.y())) * height;
    const QRect frame(int(std::lround(x)), int(std::lround(y)), int(std::lround(width)), int(std::lround(height)));
    if (m_window->geometry() == frame) return;
    m_window->setGeometry(frame);
}

void NewsDialogWC::showAtPosition(QPointF position, QPointF anchor) {
    if (m_visible) return;
    m_position = position;
    m_anchor = anchor;
    m_visible = true;
    if (!m_webView) {
        makeWebView();
        reloadContent();
    }
    m_window->setWindowOpacity(0.0);
    // With the focus: Close (Ctrl+W) then closes the news, not the window
    // behind it, and a Hide's minimising does not keep it away.
    bringWindowForward(m_window);
    auto* fade = new QPropertyAnimation(m_window, "windowOpacity", m_window);
    fade->setDuration(300);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    recalculateWindowFrame();
    PromoManager::GetInstance().markNewsAsReaded();
}

void NewsDialogWC::close() {
    m_window->hide();
    m_visible = false;
}

void NewsDialogWC::showAutomatically() {
    auto& manager = PromoManager::GetInstance();
    manager.setNewsAutoShowPresenter([] { NewsDialogWC::shared().showWindowAutomatically(); });
    manager.showNewsAutomatically();
}

void NewsDialogWC::showWindowAutomatically() {
    QWidget* main = mainWindowProvider() ? mainWindowProvider()() : nullptr;
    if (main) {
        const QRect frame = main->frameGeometry();
        showAtPosition(QPointF(frame.x() + frame.width() - 30, frame.y() + 30), QPointF(1, 1));
        return;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect visible = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    showAtPosition(QPointF(visible.center()), QPointF(0.5, 0.5));
}
