/*
 * Shows a small frameless notification in the screen's top-right corner when trashed applications
 * leave remains. showNotificationForApp asks SimpleRemainsInfo, or a test hook, whether to show;
 * the ok callback posts addApp to the main queue. addApp records the bundle, names the first
 * application of the episode and counts later ones, keeps one SimpleRemainsInfo per bundle
 * identifier, and fades the window in. The subtitle is tagged text converted with m_styles and
 * refreshed as infos report changes. The buttons, or losing focus after a while, end the episode
 * through hideNotification, which clears all state.
 */
#include "helper/RichNotificationWC.h"

#include "foundation/Consts.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <mutex>

#include "foundation/StringUtils.h"
#include "helper/NotificationsManager.h"
#include "platform/Dispatch.h"
#include "platform/Root.h"
#include "strings/RichNotificationWCLocalizable.h"
#include "ui-kit/FontsFactory.h"
#include "ui-kit/ImageLibrary.h"
#include "ui-kit/PopupWindowSupport.h"
#include "ui-kit/WorkspaceRequests.h"

namespace {
// Minimum button height. Both buttons grow to the taller size hint if that is larger.
constexpr int kButtonHeight = 26;
std::mutex g_hooksMutex;
// Test hook, guarded by g_hooksMutex and copied out before it is called.
RichNotificationWC::CopyTest g_copyTest;
}  // namespace

void RichNotificationView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor());
}

RichNotificationWindow::RichNotificationWindow(RichNotificationWC* controller) : m_controller(controller) {
    // A tool window without a frame that stays above other windows.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setObjectName("RichNotificationWindow");
    // It closes when it loses the focus and belongs to no other window: what
    // its buttons have to say is the whole program's.
    setPopupOwnerWindow(this, nullptr);
    // kSize is the starting size; fitToContent may only enlarge it.
    setFixedSize(kSize);
}

QPoint RichNotificationWindow::originOnScreen(const QRect& screen, QSize size) {
    // Right edge 20 px in from the screen's right, top 40 px down. Example: screen (0,0,1440,900)
    // and size 360×100 give the origin (1060,40).
    return {screen.x() + screen.width() - 20 - size.width(), screen.y() + 40};
}

void RichNotificationWindow::fitToContent() {
    // The window keeps its size unless its content needs more: a wider font
    // must never push the buttons past the window's edge.
    QLayout* content = layout();
    if (!content) return;
    content->activate();
    // The larger of the fixed size and the layout's minimum, in each dimension; height also
    // honours the height the layout needs at that width.
    const int width = std::max(kSize.width(), content->totalMinimumSize().width());
    const int height = std::max({kSize.height(), content->totalMinimumSize().height(),
                                 content->hasHeightForWidth() ? content->totalHeightForWidth(width) : 0});
    setFixedSize(width, height);
}

void RichNotificationWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The base handling runs first. Only a loss of activation is forwarded, and the controller
    // decides whether to hide.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && m_controller)
        m_controller->windowDidResignKey();
}

void RichNotificationWC::setCopyTestForTesting(CopyTest test) {
    std::lock_guard lock(g_hooksMutex);
    g_copyTest = std::move(test);
}

RichNotificationWC::RichNotificationWC() = default;

// The window is created without a Qt parent, so only the controller deletes it.
RichNotificationWC::~RichNotificationWC() { delete m_window; }

std::shared_ptr<RichNotificationWC> RichNotificationWC::create() {
    // Built inside a shared_ptr before windowDidLoad, because later callbacks use weak_from_this.
    auto controller = std::shared_ptr<RichNotificationWC>(new RichNotificationWC());
    controller->windowDidLoad();
    return controller;
}

TagoraBridge RichNotificationWC::generateDefaultTextStyles() {
    TagoraBridge styles;
    // Untagged text is 13-point grey. Text inside a "b" tag is medium weight in blue.
    const auto def = TagoraBridge::DefaultTag();
    styles.setDefaultParagraphStyleWithAlignmentForTag(0, def);
    styles.setFontForTag(FontsFactory::fontWithNameSize(FontsFactory::FontName::helveticaNeue, 13), def);
    styles.setForegroundColorForTag(Color::fromRgb255(76, 78, 84), def);
    styles.setFontForTag(FontsFactory::fontWithNameSize(FontsFactory::FontName::helveticaNeueMedium, 13), "b");
    styles.setForegroundColorForTag(Color::fromRgb255(51, 106, 187), "b");
    return styles;
}

void RichNotificationWC::windowDidLoad() {
    m_window = new RichNotificationWindow(this);
    auto* view = new RichNotificationView(m_window);
    view->setObjectName("RichNotificationView");
    // A margin-free outer layout holds the painted view. The view holds the title row, the
    // subtitle (which takes spare height), and the button row.
    auto* outer = new QVBoxLayout(m_window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(view);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(14, 10, 14, 10);
    auto* top = new QHBoxLayout();
    m_titleLabel = new QLabel(view);
    m_titleLabel->setObjectName("titleLabel");
    // Plain text, so the application name in the title is never read as markup.
    m_titleLabel->setTextFormat(Qt::PlainText);
    QPalette palette = m_titleLabel->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(76, 78, 84));
    m_titleLabel->setPalette(palette);
    m_titleLabel->setFont(FontsFactory::fontWithNameSize(FontsFactory::FontName::helveticaNeueBold, 13));
    m_helpButton = new QPushButton(view);
    m_helpButton->setObjectName("helpButton");
    m_helpButton->setFlat(true);
    setButtonImages(m_helpButton, imageNamed("btn_help_Brisqo"), imageNamed("btn_help_Brisqo_click"));
    m_helpButton->setFixedSize(22, 22);
    top->addWidget(m_titleLabel, 1);
    top->addWidget(m_helpButton);
    layout->addLayout(top);
    m_subtitleLabel = new AttributedLabel(view);
    m_subtitleLabel->setObjectName("subtitleLabel");
    layout->addWidget(m_subtitleLabel, 1);
    auto* buttons = new QHBoxLayout();
    // The stretch pushes the pair to the right edge, with close to the left of complete.
    buttons->addStretch(1);
    // The accepting button in the catalogue's blue, the closing one beside
    // it in white with a blue border, as the review panel pairs them.
    m_closeButton = new CustomSecondButtonInHelperMessage(view);
    m_closeButton->setObjectName("closeButton");
    m_completeButton = new CustomFirstButtonInHelperMessage(view);
    m_completeButton->setObjectName("completeUninstallButton");
    for (CustomButton* button : {static_cast<CustomButton*>(m_closeButton), static_cast<CustomButton*>(m_completeButton)}) {
        button->setImagePosition(CustomButton::ImagePosition::imageOverlaps);
        button->setAlignment(TextAlignment::center);
        button->awakeFromNib();
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    m_closeButton->setTitle(RichNotificationWCLocalizable::closeButtonTitle());
    m_completeButton->setTitle(RichNotificationWCLocalizable::completeUninstallButtonTitle());
    // Both as tall as the taller one, so the pair lines up.
    const int buttonHeight =
        std::max({kButtonHeight, m_closeButton->sizeHint().height(), m_completeButton->sizeHint().height()});
    for (CustomButton* button : {static_cast<CustomButton*>(m_closeButton), static_cast<CustomButton*>(m_completeButton)})
        button->setFixedHeight(buttonHeight);
    buttons->addWidget(m_closeButton);
    buttons->addWidget(m_completeButton);
    layout->addLayout(buttons);

    // The styles must exist before updateText converts tagged text. Here m_active is still false,
    // so the subtitle starts empty.
    m_styles = generateDefaultTextStyles();
    updateText();
    m_titleLabel->setText(QString::fromStdString(RichNotificationWCLocalizable::titleWithAppName(Consts::GetInstance().getMainAppName())));
    // Runs after every text is set, so the window grows to fit before it is first shown.
    m_window->fitToContent();
    // Connected with the controller as context, so the slots go away with it.
    QObject::connect(m_helpButton, &QPushButton::clicked, this, [this] { onShowHelp(); });
    QObject::connect(m_closeButton, &QAbstractButton::clicked, this, [this] { onNotificationClose(); });
    QObject::connect(m_completeButton, &QAbstractButton::clicked, this, [this] { onSelectCompleteUninstall(); });
}

void RichNotificationWC::showNotificationForApp(const std::shared_ptr<platform::Bundle>& bundle) {
    if (!bundle) return;
    auto id = bundle->bundleIdentifier();
    // Bundles without an identifier are never shown.
    if (!id) return;
    std::weak_ptr<RichNotificationWC> weak = weak_from_this();
    // ok may be called from any thread. It posts addApp to the main queue and holds the controller
    // weakly, so a callback after destruction does nothing.
    auto ok = [weak, bundle] {
        platform::mainQueue().async([weak, bundle] {
            if (auto self = weak.lock()) self->addApp(bundle);
        });
    };
    CopyTest test;
    {
        std::lock_guard lock(g_hooksMutex);
        test = g_copyTest;
    }
    if (test) test(*id, ok);
    else SimpleRemainsInfo::calculateIsCanShowNotificationForBundleWithIDWithOkBlock(*id, ok);
}

void RichNotificationWC::addApp(const std::shared_ptr<platform::Bundle>& bundle) {
    const std::string& path = bundle->bundlePath();
    // Keyed by bundle path, so the second report of one path changes nothing.
    if (m_apps.count(path)) return;  // the same arrival reported again
    m_apps[path] = bundle;
    // The first arrival of an episode names the message and starts its clock; later ones only
    // count. Example: A, then B, then C give the name A and two others.
    if (m_active) {
        ++m_numberOfOtherApps;
    } else {
        m_active = true;
        m_showDate = platform::now();
        m_mainAppName = platform::deletingPathExtension(platform::lastPathComponent(path));
        m_numberOfOtherApps = 0;
    }
    updateText();
    const std::string id = bundle->bundleIdentifier().value_or("");
    // Two paths with one identifier share an info. A missing identifier is keyed as an empty
    // string. An info that cannot be made adds no size.
    if (auto it = m_infos.find(id); it != m_infos.end()) it->second->addBundle(bundle);
    else if (auto info = SimpleRemainsInfo::initWithBundleWithListener(bundle, weak_from_this())) m_infos[id] = info;
    // Each new application fades the window in again from transparent.
    showNotification();
}

void RichNotificationWC::showNotification() {
    // Transparent before show, so the window does not flash at full opacity.
    m_window->setWindowOpacity(0.0);
    m_window->fitToContent();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        m_window->move(RichNotificationWindow::originOnScreen(screen->geometry(), m_window->size()));
    m_window->show();
    // Parented to the window and deleted when stopped. It fades in over 1000 ms, and the finished
    // handler repaints.
    auto* animation = new QPropertyAnimation(m_window, "windowOpacity", m_window);
    animation->setDuration(1000);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    QObject::connect(animation, &QPropertyAnimation::finished, m_window, [w = m_window] { w->update(); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    m_window->raise();
    m_window->activateWindow();
}

void RichNotificationWC::hideNotification() {
    // Resets the episode so that the next addApp starts a new name and count. updateText then
    // clears the subtitle, because the controller is inactive.
    m_active = false;
    m_infos.clear();
    m_apps.clear();
    m_window->hide();
    updateText();
}

uint64_t RichNotificationWC::totalSize() const {
    uint64_t total = 0;
    // Sums each info's total size as it is now, so the subtitle follows the infos as they report
    // changes.
    for (const auto& [id, info] : m_infos) total += info->getTotalSize();
    return total;
}

std::string RichNotificationWC::subtitleTaggedText() const {
    if (!m_active) return {};
    const uint64_t total = totalSize();
    // The name and the formatted size go through prepareString before entering the tagged
    // template, along with the count of other applications.
    return RichNotificationWCLocalizable::descriptionWithAppNameSizeStringNumberOfOtherAppsAreWeSureIfAllElementsAreCalculated(
        TagoraBridge::prepareString(m_mainAppName), TagoraBridge::prepareString(convertToStringFromFileSize(total)),
        m_numberOfOtherApps, false);
}

AttributedString RichNotificationWC::generateAttributedString() const {
    if (!m_active) return AttributedString();
    return m_styles.convertString(subtitleTaggedText());
}

void RichNotificationWC::updateText() {
    if (m_subtitleLabel) m_subtitleLabel->setAttributedStringValue(generateAttributedString());
}

void RichNotificationWC::onSimpleRemainsInfoChanged(const std::shared_ptr<SimpleRemainsInfo>& info) {
    // Any change in any info refreshes the whole subtitle.
    if (info) updateText();
}

void RichNotificationWC::onShowHelp() {
    // The notification goes as the page is asked for; a page that nothing
    // could open is still told, in an alert of its own once the window has
    // gone.
    WorkspaceRequests::openURL(Consts::GetInstance().getCustomNotificationHelpURL(), m_window);
    hideNotification();
}

void RichNotificationWC::onNotificationClose() { hideNotification(); }

void RichNotificationWC::onSelectCompleteUninstall() {
    std::vector<std::shared_ptr<PathForRemove>> paths;
    // Gathers paths from every info. NotificationsManager ignores an empty list, and the window
    // hides either way.
    for (const auto& [id, info] : m_infos) info->addRemoveObjectPathsToArray(paths);
    NotificationsManager::GetInstance().removeFilePaths(paths);
    hideNotification();
}

void RichNotificationWC::windowDidResignKey() {
    if (!m_active) return;
    // Seconds since the episode's first application was shown.
    const double shown = std::chrono::duration<double>(platform::now() - m_showDate).count();
    // A loss of focus before kKeepAfterShowSeconds have passed leaves the notification up. When
    // inactive, nothing happens.
    if (shown > kKeepAfterShowSeconds) hideNotification();
}
