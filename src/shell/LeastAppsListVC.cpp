/*
 * A placeholder applications list: a view holding only the category switch above a stretch, which
 * relays tab choices to the owning applications controller and forwards scan start and finish
 * notifications to it. view() builds the widgets once, then calls awakeFromNib, which creates the
 * switch, makes this object its delegate and registers the two observers. The first Show event of
 * the view queues a rescan. The owner and delegate are held weakly, and the app and selection
 * queries answer as for an empty list.
 */
#include "shell/LeastAppsListVC.h"

#include <QEvent>
#include <QVBoxLayout>
#include <QWidget>

#include "foundation/AppNotification.h"
#include "platform/Dispatch.h"
#include "shell/ApplicationsVCInterface.h"
#include "shell/CategorySwitch.h"
#include "shell/ShellServices.h"

LeastAppsListVC::LeastAppsListVC() = default;

LeastAppsListVC::~LeastAppsListVC() {
    // Observers go first, so no notification reaches an object being destroyed.
    m_observers.clear();
    // The switch is shared and could outlive this object, so it must stop calling back into it.
    if (m_switch) m_switch->setDelegate(nullptr);
    delete m_view.data();
}

QWidget* LeastAppsListVC::view() {
    if (m_view) return m_view;
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("AppsListVC"));
    auto* layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_switchContainer = new QWidget(m_view);
    m_switchContainer->setObjectName(QStringLiteral("m_switchContainer"));
    auto* switchLayout = new QVBoxLayout(m_switchContainer);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_switchContainer);
    layout->addStretch(1);
    m_view->installEventFilter(this);
    awakeFromNib();
    return m_view;
}

void LeastAppsListVC::awakeFromNib() {
    m_switch = std::make_shared<CategorySwitch>();
    m_switch->setDelegate(this);
    m_switchContainer->layout()->addWidget(m_switch->view());
    // At build time the applications tab is selected without animation and without a completion.
    m_switch->showTypeAnimatedCompletion(CategorySwitchElementType::applications, false, nullptr);

    auto& center = platform::NotificationCenter::defaultCenter();
    // The callbacks check this guarded pointer and return early once the list is destroyed.
    QPointer<LeastAppsListVC> self = this;
    m_observers.push_back(center.addObserver(std::string(AppNotification::PrepareForRescanNotificationName()),
                                             [self](const platform::Notification&) {
                                                 if (!self) return;
                                                 if (auto* owner = self->m_owner.get()) owner->onScanStarted();
                                             }));
    m_observers.push_back(center.addObserver(std::string(AppNotification::ScanFinishedNotificationName()),
                                             [self](const platform::Notification&) {
                                                 if (!self) return;
                                                 if (auto* owner = self->m_owner.get()) owner->onScanFinished();
                                             }));
}

bool LeastAppsListVC::eventFilter(QObject* watched, QEvent* event) {
    // The first scan starts once the list is on screen.
    if (event->type() == QEvent::Show && watched == m_view && !m_firstScanStarted) {
        m_firstScanStarted = true;
        // Queued rather than run inside the filter, so the rescan starts after the show event has
        // been handled.
        platform::mainQueue().async([] { ShellServices::shared().scanDriver->rescan(); });
    }
    return QObject::eventFilter(watched, event);
}

CategorySwitchInterface* LeastAppsListVC::activeSwitch() { return m_switch.get(); }

void LeastAppsListVC::showScreenState(int64_t screenState, std::function<void(bool)> completion) {
    showScreenStateAnimated(screenState, true, std::move(completion));
}

void LeastAppsListVC::showScreenStateAnimated(int64_t screenState, bool animated,
                                              std::function<void(bool)> completion) {
    auto* owner = m_owner.get();
    // Without an owner, the current screen counts as applications.
    const int64_t current = owner ? owner->screenState() : kScreenApplications;
    // A request before the switch exists, for the current screen, or out of range completes at
    // once, passing true only when it equals the current screen: a request for the screen already
    // shown gives true, while a negative one gives false.
    if (!m_switch || screenState == current || screenState < 0 || screenState > kScreenExtensions) {
        if (completion) completion(screenState == current);
        return;
    }
    // The cast relies on screen states and switch element types sharing their numbering, as the
    // reverse cast in onCategorySwitchSelectedType does.
    m_switch->showTypeAnimatedCompletion(CategorySwitchElementType(screenState), animated, std::move(completion));
}

void LeastAppsListVC::onCategorySwitchSelectedType(CategorySwitchInterface*, CategorySwitchElementType type) {
    auto* owner = m_owner.get();
    if (!owner) return;
    const int64_t previous = owner->screenState();
    const int64_t screen = int64_t(type);
    owner->setScreenState(screen);
    // The extensions pane is shown or removed only when crossing into or out of the extensions
    // screen, so reselecting a tab leaves it as it is.
    if (screen == kScreenExtensions && previous != kScreenExtensions) owner->showAppDepExtensionsVC();
    if (screen != kScreenExtensions && previous == kScreenExtensions) owner->removeAppDepExtensionsVC();
    owner->onScreenStateUpdateFinished();
}
