/*
 * Shows the scan summary inside a titled frame that stays centred in the panel. view() builds the
 * widgets once. awakeFromNib then creates the ScanResultInfoViewController, gives it the owner's
 * list as delegate, puts its view in a fixed-size container and subscribes to the extension-totals
 * notification. The summary has a fixed size, so layout only moves the frame. The cursor and
 * overlay calls are passed through to the summary controller, and they return defaults before it
 * exists.
 */
#include "lists/DependenciesScanResultsViewController.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>
#include <algorithm>

#include "foundation/AppNotification.h"
#include "lists/RightPanelOwner.h"
#include "lists/ScanResultInfoViewController.h"
#include "lists/StateViewSupport.h"
#include "strings/ScanResultsLocalizable.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/ColoredView.h"
#include "ui-kit/FontsFactory.h"
#include "ui-kit/PlainText.h"

namespace {

// Uses the summary's own width, so the container and the summary view are exactly the same size.
constexpr int kSummaryWidth = ScanResultInfoViewController::kWidth;
// The fixed height of the summary container.
constexpr int kSummaryHeight = 318;
// The height of the title strip above the summary.
constexpr int kTitleHeight = 44;
// The margin between the frame and the summary, on the left, right and bottom.
constexpr int kFrameInset = 16;

}  // namespace

DependenciesScanResultsViewController::DependenciesScanResultsViewController() = default;

DependenciesScanResultsViewController::~DependenciesScanResultsViewController() {
    // The observer token and the summary controller are released before the view that contains the
    // summary's widget is deleted.
    m_extensionsTotalsObserver.reset();
    m_scanResultsTableController.reset();
    delete m_view.data();
}

QWidget* DependenciesScanResultsViewController::view() {
    if (m_view) return m_view;
    m_view = makeStateBackground("DependenciesScanResultsViewController");
    m_scanResultsBackground = new ColoredView(m_view);
    m_scanResultsBackground->setObjectName(QStringLiteral("scanResultsBackground"));
    m_titleLabel = new QLabel(m_scanResultsBackground);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setFont(FontsFactory::fontWithNameSize(FontsFactory::FontName::openSansSemibold, 18));
    QPalette palette = m_titleLabel->palette();
    palette.setColor(QPalette::WindowText, hexColor("5e73a3").toQColor());
    m_titleLabel->setPalette(palette);
    m_scanResultsTableContainer = new QWidget(m_scanResultsBackground);
    m_scanResultsTableContainer->setObjectName(QStringLiteral("scanResultsTableContainer"));
    m_scanResultsTableContainer->resize(kSummaryWidth, kSummaryHeight);
    m_view->installEventFilter(this);
    awakeFromNib();
    return m_view;
}

void DependenciesScanResultsViewController::awakeFromNib() {
    m_scanResultsTableController = ScanResultInfoViewController::create();
    auto* controller = m_controller.get();
    auto* list = controller ? controller->appsListVC() : nullptr;
    // The delegate is read only here. An owner set after view() does not reach the summary, and
    // with no owner at that point the delegate stays null.
    m_scanResultsTableController->setDelegate(list ? list->scanResultInfoViewDelegate() : nullptr);
    QWidget* summary = m_scanResultsTableController->view();
    summary->setParent(m_scanResultsTableContainer);
    // The summary fills the container, which was given the summary's fixed size in view().
    summary->setGeometry(m_scanResultsTableContainer->rect());
    summary->show();
    m_scanResultsBackground->setBackgoundColor(dependenciesBackgroundColor());
    setPlainText(m_titleLabel, ScanResultsLocalizable::title());
    layoutSubviews();
    // The notification closure can outlive this controller, so it holds a QPointer and does
    // nothing once the controller is gone.
    QPointer<DependenciesScanResultsViewController> self = this;
    m_extensionsTotalsObserver = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(AppNotification::ExtensionsTotalsChangedNotificationName()),
        [self](const platform::Notification&) {
            if (self) self->updateContent();
        });
    // Fills the summary once now, without waiting for the first notification.
    updateContent();
}

void DependenciesScanResultsViewController::updateContent() {
    // Without an owner the summary keeps its current figures.
    if (m_controller.get() && m_scanResultsTableController) m_scanResultsTableController->updateContent();
}

QWidget* DependenciesScanResultsViewController::scanResultViewForOverlay() const {
    return m_scanResultsTableController ? m_scanResultsTableController->background() : nullptr;
}

bool DependenciesScanResultsViewController::pointingHandCursorEnabled() const {
    return m_scanResultsTableController && m_scanResultsTableController->pointingHandCursorEnabled();
}

void DependenciesScanResultsViewController::setPointingHandCursorEnabled(bool enabled) {
    if (m_scanResultsTableController) m_scanResultsTableController->setPointingHandCursorEnabled(enabled);
}

bool DependenciesScanResultsViewController::eventFilter(QObject* watched, QEvent* event) {
    // Only resizes matter here; this panel does not watch show, hide or screen changes.
    if (watched == m_view && event->type() == QEvent::Resize) layoutSubviews();
    return QObject::eventFilter(watched, event);
}

void DependenciesScanResultsViewController::layoutSubviews() {
    if (!m_view) return;
    // The frame hugs the title and the summary, centred in the panel.
    const int frameWidth = kSummaryWidth + 2 * kFrameInset;
    // The title, the summary and one bottom inset: 44 + 318 + 16 = 378 points tall.
    const int frameHeight = kTitleHeight + kSummaryHeight + kFrameInset;
    // Centred, but held at 0: in a view 300 points tall the frame sits at the top and runs past
    // the bottom edge instead of moving up.
    const int left = std::max(0, (m_view->width() - frameWidth) / 2);
    // For example, a view 600 points tall gives a top of (600 - 378) / 2 = 111.
    const int top = std::max(0, (m_view->height() - frameHeight) / 2);
    m_scanResultsBackground->setGeometry(left, top, frameWidth, frameHeight);
    m_titleLabel->setGeometry(0, 0, frameWidth, kTitleHeight);
    // The container starts 16 points in from the left, directly below the title, and leaves 16
    // points below it.
    m_scanResultsTableContainer->setGeometry(kFrameInset, kTitleHeight, kSummaryWidth, kSummaryHeight);
}
