#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

#include "platform/NotificationCenter.h"
#include "shell/AppsListVCInterface.h"
#include "shell/WeakDelegate.h"

class CategorySwitch;

// The least applications list the main window needs while the real list is
// not part of the program: the category switch on top of an empty pane. It
// selects the applications tab without animation, turns the chosen tab into
// the main window's screen, starts the first scan when first shown and tells
// its owner when a scan starts and ends. It lists nothing, so it never has a
// selection.
class LeastAppsListVC : public QObject, public AppsListVCInterface {
    Q_OBJECT
public:
    LeastAppsListVC();
    ~LeastAppsListVC() override;

    QWidget* view() override;
    void setApplicationsVC(ApplicationsVCInterface* owner) override { m_owner.set(owner); }
    void setDelegate(AppsListVCDelegate* delegate) override { m_delegate.set(delegate); }

    void showScreenState(int64_t screenState, std::function<void(bool)> completion) override;
    void showScreenStateAnimated(int64_t screenState, bool animated, std::function<void(bool)> completion) override;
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
    CategorySwitchInterface* activeSwitch() override;

    // CategorySwitchDelegate
    void onCategorySwitchSelectedType(CategorySwitchInterface* categorySwitch,
                                      CategorySwitchElementType type) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void awakeFromNib();

    QPointer<QWidget> m_view;
    QWidget* m_switchContainer = nullptr;
    std::shared_ptr<CategorySwitch> m_switch;
    WeakDelegate<ApplicationsVCInterface> m_owner;
    WeakDelegate<AppsListVCDelegate> m_delegate;
    int64_t m_filterState = kFilterAll;
    bool m_firstScanStarted = false;
    std::vector<platform::ObserverToken> m_observers;
};
