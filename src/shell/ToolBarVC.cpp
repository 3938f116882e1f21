/*
 * Builds and runs the main window's toolbar. view creates the strip and its child widgets once,
 * awakeFromNib fills in the title and subscribes to news and application-state changes, and
 * layoutSubviews places everything from right to left on every resize. Button presses go to the
 * promotion services in ShellServices. The news button and its badge appear only while those
 * services report fresh news. Category switch choices pass on to the controller while it still
 * exists.
 */
#include "shell/ToolBarVC.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <cmath>

#include "foundation/AppNotification.h"
#include "promotions/PromoManager.h"
#include "shell/ApplicationsContent.h"
#include "shell/ShellServices.h"
#include "strings/ToolBarLocalizable.h"
#include "ui-kit/ClassicButton.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/ImageLibrary.h"
#include "ui-kit/MacGeometry.h"

namespace {

// In the 40-high strip, buttons 30 high placed 5 from the top are vertically centred: (40 - 30) /
// 2 = 5.
constexpr int kButtonSize = 30;
constexpr int kButtonTop = 5;
constexpr int kBadgeSize = 12;
// The title starts after the main window's own red, yellow and green buttons.
constexpr int kTitleLeft = 80;

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

ToolBarView::ToolBarView(QWidget* parent) : NSViewWindowDraggable(parent) {
    setObjectName(QStringLiteral("ToolBarView"));
    setFixedHeight(kHeight);
}

void ToolBarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), toolbarBackgroundColor().toQColor());
}

QPointF newsBadgeOrigin(const QRectF& buttonFrame, const QSizeF& badgeSize) {
    // In macOS coordinates y grows upward, so x + width and y + height are the button's right and
    // top edges. For a button frame at (900, 5) sized 30 by 30 and a 12 by 12 badge, x = floor(930
    // - 9) = 921 and y = floor(35 - 9) = 26. The badge then spans 921 to 933 and 26 to 38, three
    // pixels past each edge.
    return {std::floor(buttonFrame.x() + buttonFrame.width() - 0.75 * badgeSize.width()),
            std::floor(buttonFrame.y() + buttonFrame.height() - 0.75 * badgeSize.height())};
}

ToolBarVC::ToolBarVC() = default;

ToolBarVC::~ToolBarVC() {
    // Observers go first so no notification reaches this object mid-teardown; the guarded pointer
    // is null if the view already died, and deleting null does nothing.
    m_observers.clear();
    delete m_view.data();
}

ToolBarView* ToolBarVC::view() {
    if (m_view) return m_view;
    m_view = new ToolBarView;
    // Gives layoutSubviews a 1000-pixel width to work with until the strip is resized.
    m_view->resize(1000, ToolBarView::kHeight);
    // Every child is parented to the strip and is deleted with it.
    m_labelTitle = new QLabel(m_view);
    m_labelTitle->setObjectName(QStringLiteral("m_labelTitle"));
    m_labelTitle->setTextFormat(Qt::PlainText);
    QFont titleFont = m_labelTitle->font();
    titleFont.setPixelSize(15);
    titleFont.setBold(true);
    m_labelTitle->setFont(titleFont);
    QPalette titlePalette = m_labelTitle->palette();
    titlePalette.setColor(QPalette::WindowText, commonTextColor().toQColor());
    m_labelTitle->setPalette(titlePalette);
    m_switchViewContainer = new QWidget(m_view);
    m_switchViewContainer->setObjectName(QStringLiteral("m_switchViewContainer"));
    m_newsButton = new ClassicButton(m_view);
    m_newsButton->setObjectName(QStringLiteral("m_newsButton"));
    m_newsBadge = new QLabel(m_view);
    m_newsBadge->setObjectName(QStringLiteral("m_newsBadge"));
    m_newsBadge->setPixmap(QPixmap::fromImage(imageNamed("news_badge")));
    m_newsBadge->setScaledContents(true);
    m_newsBadge->resize(kBadgeSize, kBadgeSize);
    supportButton = new ClassicButton(m_view);
    supportButton->setObjectName(QStringLiteral("supportButton"));
    helpDeskButton = new ClassicButton(m_view);
    helpDeskButton->setObjectName(QStringLiteral("helpDeskButton"));
    // The buttons read as their tooltips.
    supportButton->setTitle(ToolBarLocalizable::supportTooltip());
    helpDeskButton->setTitle(ToolBarLocalizable::helpDeskTooltip());
    connect(m_newsButton, &QAbstractButton::clicked, this, &ToolBarVC::newsButtonPressed);
    connect(supportButton, &QAbstractButton::clicked, this, &ToolBarVC::supportButtonPressed);
    connect(helpDeskButton, &QAbstractButton::clicked, this, &ToolBarVC::helpDeskButtonPressed);
    // Each later resize of the strip reruns layoutSubviews through eventFilter.
    m_view->installEventFilter(this);
    // awakeFromNib sets the title text before layoutSubviews sizes the label to fit it.
    awakeFromNib();
    layoutSubviews();
    return m_view;
}

void ToolBarVC::awakeFromNib() {
    std::string name = PromoManager::getAppName();
    // An empty program name falls back to the application display name.
    m_labelTitle->setText(name.empty() ? QGuiApplication::applicationDisplayName() : qs(name));
    auto& center = platform::NotificationCenter::defaultCenter();
    // The observer lambdas check this guarded pointer, so a notification after destruction does
    // nothing; their tokens are kept in m_observers.
    QPointer<ToolBarVC> self = this;
    m_observers.push_back(center.addObserver(std::string(kNewsHtmlChangedNotificationName),
                                             [self](const platform::Notification&) {
                                                 if (self) self->htmlDownloaderChanged();
                                             }));
    m_observers.push_back(center.addObserver(std::string(AppNotification::NewsWasMarkedAsReadNotificationName()),
                                             [self](const platform::Notification&) {
                                                 if (self) self->newsFreshStatusChanged();
                                             }));
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // With this as the context object, the connection ends when the toolbar is destroyed; each
        // activation refreshes the support tooltip.
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) updateToolbarInterface();
        });
    }
    m_newsButton->setToolTip(qs(ToolBarLocalizable::newsTooltip()));
    helpDeskButton->setToolTip(qs(ToolBarLocalizable::helpDeskTooltip()));
    updateToolbarInterface();
    // Runs before layout, so the badge is placed again once layoutSubviews sets the real geometry.
    updateNewsButtonAppearance();
}

bool ToolBarVC::eventFilter(QObject* watched, QEvent* event) {
    // The type first: while the view is being destroyed it is no longer a
    // view of ours, and the guarded pointer's cast must not be made then.
    if (event->type() == QEvent::Resize && watched == m_view) layoutSubviews();
    return QObject::eventFilter(watched, event);
}

void ToolBarVC::layoutSubviews() {
    const int width = m_view->width();
    m_labelTitle->adjustSize();
    m_labelTitle->move(kTitleLeft, (ToolBarView::kHeight - m_labelTitle->height()) / 2);
    const int switchLeft = kTitleLeft + m_labelTitle->width() + 24;
    // Buttons are placed from the right edge inward, help desk first, each at least 30 wide with 8
    // between them. With width 1000 and size hints 60 and 50 wide, help desk gets 72 at x 916,
    // support gets 62 at x 846, and news gets 30 at x 808.
    int right = width - 12;
    for (ClassicButton* button : {helpDeskButton, supportButton}) {
        const QSize hint = button->sizeHint();
        const int buttonWidth = std::max(hint.width() + 12, kButtonSize);
        right -= buttonWidth;
        button->setGeometry(right, kButtonTop, buttonWidth, kButtonSize);
        right -= 8;
    }
    right -= kButtonSize;
    m_newsButton->setGeometry(right, kButtonTop, kButtonSize, kButtonSize);
    // The switch fills the gap from 24 past the title to 16 before the news button. A title 100
    // wide gives 204 to 792, a width of 588; a narrow strip clamps the width to 0.
    m_switchViewContainer->setGeometry(switchLeft, 0, std::max(0, right - 16 - switchLeft), ToolBarView::kHeight);
    if (m_switchVC && m_switchVC->view()) m_switchVC->view()->setGeometry(m_switchViewContainer->rect());
    // The badge follows the news button's new position.
    updateNewsButtonAppearance();
}

void ToolBarVC::updateToolbarInterface() {
    // Only the support tooltip is refreshed here; the button is null until the view exists.
    if (supportButton) supportButton->setToolTip(qs(ToolBarLocalizable::supportTooltip()));
}

void ToolBarVC::supportButtonPressed() {
    // Brings the main window forward before the support dialog opens.
    if (m_view && m_view->window()) m_view->window()->activateWindow();
    ShellServices::shared().promotions->showSupportDialog();
}

void ToolBarVC::helpDeskButtonPressed() { ShellServices::shared().promotions->showProductCatalogue(); }

QPoint ToolBarVC::newsPopoverPosition() const {
    const QPoint topLeft = m_newsButton->mapToGlobal(QPoint(0, 0));
    // The popover's top right corner hangs 5 points below the button's
    // bottom right corner.
    return {topLeft.x() + m_newsButton->width(), topLeft.y() + m_newsButton->height() + 5};
}

void ToolBarVC::newsButtonPressed() {
    ShellServices::shared().promotions->showNewsAtPosition(newsPopoverPosition(), QPointF(1, 0));
    updateNewsButtonAppearance();
}

void ToolBarVC::htmlDownloaderChanged() { updateNewsButtonAppearance(); }

void ToolBarVC::newsFreshStatusChanged() { updateNewsButtonAppearance(); }

void ToolBarVC::updateNewsButtonAppearance() {
    // Returns without doing anything until view has built the buttons.
    if (!m_newsButton) return;
    if (!ShellServices::shared().promotions->isHasFreshNews()) {
        m_newsButton->hide();
        m_newsBadge->hide();
        return;
    }
    m_newsButton->show();
    m_newsBadge->show();
    m_newsButton->setImage(imageNamed("btn_news1"));
    QWidget* superview = m_newsButton->parentWidget();
    // Converted to macOS coordinates of the parent for newsBadgeOrigin and then back, so the badge
    // lands over the button's top right corner.
    const QRectF macButton = macRectFromQt(QRectF(m_newsButton->geometry()), *superview);
    const QSizeF badgeSize = m_newsBadge->size();
    const QPointF origin = newsBadgeOrigin(macButton, badgeSize);
    const QRectF qtBadge = qtRectFromMac(QRectF(origin, badgeSize), *superview);
    m_newsBadge->move(qtBadge.topLeft().toPoint());
    // Raised so the badge draws above the news button.
    m_newsBadge->raise();
}

void ToolBarVC::onCategorySwitchSelectedType(CategorySwitchInterface* categorySwitch, CategorySwitchElementType type) {
    // Forwarded only while the controller is alive; get returns null once a QObject controller has
    // been destroyed.
    if (auto* content = m_controller.get()) content->onCategorySwitchSelectedType(categorySwitch, type);
}
