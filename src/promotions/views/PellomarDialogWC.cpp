#include "promotions/views/PellomarDialogWC.h"

#include <QEvent>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <cmath>
#include <memory>
#include <utility>

#include "promotions/HTMLDownloader.h"
#include "promotions/PromoManager.h"
#include "promotions/views/PromoWebView.h"
#include "ui-kit/WorkspaceRequests.h"
#include "ui-kit/ProgramWindows.h"
#include "ui-kit/WindowPlacement.h"

namespace {

constexpr const char* kOopsText = "<html><body><p>Oops</p></body></html>";

// Never destroyed by the exit handlers: the window holds a web page, and
// the web engine may end the program from inside its library (exit(1), when
// it refuses to start), with its own objects half gone. The window goes in
// releaseShared, while the program ends in order.
std::unique_ptr<PellomarDialogWC>& sharedSlot() {
    static auto* instance = new std::unique_ptr<PellomarDialogWC>;
    return *instance;
}

}  // namespace

PellomarDialogWC& PellomarDialogWC::shared() {
    auto& slot = sharedSlot();
    if (!slot) slot = std::make_unique<PellomarDialogWC>();
    return *slot;
}

void PellomarDialogWC::resetSharedForTesting() { sharedSlot().reset(); }
void PellomarDialogWC::releaseShared() { sharedSlot().reset(); }

PellomarDialogWC::PellomarDialogWC() {
    m_window = new QWidget(nullptr, Qt::Window);
    m_window->setObjectName(QStringLiteral("PellomarWindow"));
    m_window->resize(733, 381);
    m_window->installEventFilter(this);
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* hiddenClose = new QPushButton(m_window);
    hiddenClose->setObjectName(QStringLiteral("hiddenCloseButton"));
    hiddenClose->hide();
    connect(hiddenClose, &QPushButton::clicked, this, [] { closePellomarWC(); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_window);
    connect(escape, &QShortcut::activated, this, [this] { m_window->hide(); });
    m_changedObserver = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(PromoManager::kPellomarHtmlChangedNotificationName),
        [this](const platform::Notification&) { reloadContent(); });
    reloadContent();
}

void PellomarDialogWC::makeWebView() {
    if (m_webView) return;
    m_webView = new PromoWebView(m_window);
    m_webView->setObjectName(QStringLiteral("PellomarWebView"));
    m_window->layout()->addWidget(m_webView);
    // A clicked link goes to the browser; when nothing could open it, the
    // user is told on this window.
    m_webView->promoPage()->setBrowserOpener(
        [this](const QString& url) { WorkspaceRequests::openURL(url.toStdString(), m_window); });
}

void PellomarDialogWC::releaseWebView() {
    if (!m_webView) return;
    // Later: the hiding may come from inside the page's own call.
    PromoWebView* view = std::exchange(m_webView, nullptr);
    view->hide();
    view->deleteLater();
}

bool PellomarDialogWC::eventFilter(QObject* watched, QEvent* event) {
    // Hidden by the program or the user, not minimised: its page goes.
    if (watched == m_window && event->type() == QEvent::Hide && !event->spontaneous()) releaseWebView();
    return QObject::eventFilter(watched, event);
}

PellomarDialogWC::~PellomarDialogWC() {
    m_window->removeEventFilter(this);
    delete m_window;
}

void PellomarDialogWC::reloadContent() {
    // Lays the web view out now, also while the window is hidden.
    m_window->layout()->setGeometry(m_window->rect());
    const int extraHeight = m_webView ? m_window->height() - m_webView->height() : 0;
    const auto& catalogue = PromoManager::GetInstance().getPellomarDownloader();
    const auto size = catalogue ? catalogue->getWindowSize() : HTMLWindowSize{};
    const double width = size.width;
    const double height = size.height + extraHeight;
    // The window keeps its centre.
    const QRect current = m_window->geometry();
    const double centreX = current.x() + current.width() / 2.0;
    const double centreY = current.y() + current.height() / 2.0;
    m_window->setGeometry(int(std::lround(centreX - width / 2)), int(std::lround(centreY - height / 2)),
                          int(std::lround(width)), int(std::lround(height)));
    // The page loads when the window shows.
    if (!m_webView) return;
    const auto page = catalogue ? catalogue->getHtmlURL() : std::nullopt;
    if (!page || !m_webView->loadPageFile(*page)) m_webView->showFixedText(QString::fromLatin1(kOopsText));
}

void PellomarDialogWC::pleaseShowWindow() {
    auto& controller = shared();
    if (!controller.m_webView) {
        controller.makeWebView();
        controller.reloadContent();
    }
    if (!controller.m_placed) {
        placeNewWindowOverActiveWindow(controller.m_window);
        controller.m_placed = true;
    }
    bringWindowForward(controller.m_window);
}

void PellomarDialogWC::pleaseShowWindowIfNeedAutomatically() {
    PromoManager::GetInstance().pleaseShowPellomarWindowIfNeedAutomatically();
}

void PellomarDialogWC::closePellomarWC() {
    if (auto& slot = sharedSlot()) slot->m_window->hide();
}
