/*
 * Holds a lazily built view, the CategorySwitch inside it, weak links to its owner and delegate,
 * and a flag for the first scan. view() builds everything once and registers the scan
 * notifications. The switch then drives the owner through onCategorySwitchSelectedType, and
 * showScreenState requests reach the switch only when they would change the screen. The list
 * queries answer as if the list were empty, and the destructor drops the observers and the
 * switch's link back before deleting the view.
 */
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <vector>

#include "foundation/AppNotification.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "shell/ApplicationsVCInterface.h"
#include "shell/AppsListVCInterface.h"
#include "shell/CategorySwitch.h"
#include "shell/ShellServices.h"
#include "shell/WeakDelegate.h"

// The applications list as far as the main window's frame needs it, for
// tests that link the shell alone: the category switch on top of an empty
// pane. It selects the applications tab without animation, turns the chosen
// tab into the main window's screen, starts the first scan when first shown
// and tells its owner when a scan starts and ends. It lists nothing.
class SwitchOnlyAppsList : public QObject, public AppsListVCInterface {
public:
    ~SwitchOnlyAppsList() override {
        // Observers go first, so no notification reaches a list being destroyed, and the switch
        // loses its delegate, so it cannot call back into it.
        m_observers.clear();
        if (m_switch) m_switch->setDelegate(nullptr);
        // The QPointer is null if the view was already destroyed elsewhere, and deleting null does
        // nothing.
        delete m_view.data();
    }

    QWidget* view() override {
        // Built once, and later calls return the same widget, so the switch, the event filter and
        // the observers are each set up only once.
        if (m_view) return m_view;
        m_view = new QWidget;
        m_view->setObjectName(QStringLiteral("AppsListVC"));
        auto* layout = new QVBoxLayout(m_view);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_switch = std::make_shared<CategorySwitch>();
        m_switch->setDelegate(this);
        layout->addWidget(m_switch->view());
        layout->addStretch(1);
        // No animation and no completion, so the applications tab is already selected when the
        // view is returned.
        m_switch->showTypeAnimatedCompletion(CategorySwitchElementType::applications, false, nullptr);
        m_view->installEventFilter(this);
        auto& center = platform::NotificationCenter::defaultCenter();
        // Handlers hold a QPointer rather than this, so a notification after destruction finds
        // self null and does nothing; a missing owner is skipped too.
        QPointer<SwitchOnlyAppsList> self = this;
        // Makes one handler per owner method: PrepareForRescan calls onScanStarted and
        // ScanFinished calls onScanFinished.
        auto forward = [self](void (ApplicationsVCInterface::*call)()) {
            return [self, call](const platform::Notification&) {
                if (auto* owner = self ? self->m_owner.get() : nullptr) (owner->*call)();
            };
        };
        m_observers.push_back(center.addObserver(std::string(AppNotification::PrepareForRescanNotificationName()),
                                                 forward(&ApplicationsVCInterface::onScanStarted)));
        m_observers.push_back(center.addObserver(std::string(AppNotification::ScanFinishedNotificationName()),
                                                 forward(&ApplicationsVCInterface::onScanFinished)));
        return m_view;
    }
    void setApplicationsVC(ApplicationsVCInterface* owner) override { m_owner.set(owner); }
    void setDelegate(AppsListVCDelegate* delegate) override { m_delegate.set(delegate); }

    void showScreenState(int64_t screenState, std::function<void(bool)> completion) override {
        showScreenStateAnimated(screenState, true, std::move(completion));
    }
    void showScreenStateAnimated(int64_t screenState, bool animated, std::function<void(bool)> completion) override {
        auto* owner = m_owner.get();
        // Without an owner, the current screen counts as applications.
        const int64_t current = owner ? owner->screenState() : kScreenApplications;
        // A request is dropped when the view is not built yet, the screen is already shown, or the
        // value lies outside 0 to kScreenExtensions. Completion then gets true only in the
        // already-shown case, so the current screen gives true and -1 gives false.
        if (!m_switch || screenState == current || screenState < 0 || screenState > kScreenExtensions) {
            if (completion) completion(screenState == current);
            return;
        }
        // The screen number is cast straight to an element type, so the two must share values, and
        // the switch reports the change back through onCategorySwitchSelectedType.
        m_switch->showTypeAnimatedCompletion(CategorySwitchElementType(screenState), animated, std::move(completion));
    }
    void setFilterState(int64_t filterState) override { m_filterState = filterState; }
    int64_t filterState() const override { return m_filterState; }

    void selectAllApplications() override {}
    void deselectAllApplications() override {}
    void resetAllApplications() override {}
    bool isAppsExists() const override { return false; }
    bool isAllSelected() const override { return false; }
    bool isAllDeselected() const override { return true; }
    bool hasSelectedApp() const override { return false; }
    bool hasSelectedAppAndFirstResponder() const override { return false; }
    void showInFinderSelectedApp() override {}
    void showInFinderApp(const std::shared_ptr<AppsContainer>&) override {}
    void deselectAllItems() override {}
    void tryToSelectAllApplicationsAfterCleaning() override {}
    void onScanResultInfoViewSelectedForShowScreenState(int64_t) override {}
    CategorySwitchInterface* activeSwitch() override { return m_switch.get(); }

    void onCategorySwitchSelectedType(CategorySwitchInterface*, CategorySwitchElementType type) override {
        auto* owner = m_owner.get();
        if (!owner) return;
        // Read before the owner is updated, so the extensions view is shown or removed only when
        // the screen crosses into or out of extensions.
        const int64_t previous = owner->screenState();
        const int64_t screen = int64_t(type);
        owner->setScreenState(screen);
        if (screen == kScreenExtensions && previous != kScreenExtensions) owner->showAppDepExtensionsVC();
        if (screen != kScreenExtensions && previous == kScreenExtensions) owner->removeAppDepExtensionsVC();
        owner->onScreenStateUpdateFinished();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The first scan starts once the list is on screen.
        if (event->type() == QEvent::Show && watched == m_view && !m_firstScanStarted) {
            m_firstScanStarted = true;
            // Posted rather than run inline, so the rescan happens after showing finishes, and the
            // flag keeps later Show events from starting another scan.
            platform::mainQueue().async([] { ShellServices::shared().scanDriver->rescan(); });
        }
        // The event is passed on and never consumed.
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_view;
    std::shared_ptr<CategorySwitch> m_switch;
    WeakDelegate<ApplicationsVCInterface> m_owner;
    WeakDelegate<AppsListVCDelegate> m_delegate;
    // Only stored and read back, since nothing here filters.
    int64_t m_filterState = kFilterAll;
    bool m_firstScanStarted = false;
    std::vector<platform::ObserverToken> m_observers;
};
