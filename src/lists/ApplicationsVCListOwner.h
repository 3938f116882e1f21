#pragma once

#include <QPointer>
#include <QWidget>

#include "lists/AppsListOwner.h"
#include "shell/WeakDelegate.h"

class ApplicationsVCInterface;

// The main content controller as the applications list's owner: the few
// operations the list needs, passed on to the controller and, through it, to
// its bottom bar. The controller is held weakly.
class ApplicationsVCListOwner final : public AppsListOwner {
public:
    explicit ApplicationsVCListOwner(ApplicationsVCInterface* controller);

    int64_t screenState() const override;
    void setScreenState(int64_t screenState) override;
    void onScanStarted() override;
    void onScanFinished() override;
    void onScreenStateUpdateFinished() override;
    void showAppDepExtensionsVC() override;
    void removeAppDepExtensionsVC() override;
    // The extension groups list, made by the program's factory; its table
    // takes the keyboard.
    QWidget* createAppListExtensionsView() override;
    void makeAppListExtensionsTableFirstResponder() override;
    void updateRemoveStatus() override;
    void tryToShowRecommendationsAfterSomeDelay() override;
    void setLeftoversTabActive(bool active) override;
    ConcurrentSelectionAlertManager* concurrentSelectionAlertManager() override;
    void showFolderWillNotBeRemovedAlertForGroup(const std::shared_ptr<AppsGroupItem>& group) override;
    void showSelectedFilesVCWithSpecificRemoveInfo(const std::shared_ptr<SpecificRemoveInfo>& info) override;

private:
    WeakDelegate<ApplicationsVCInterface> m_controller;
    QPointer<QWidget> m_appListExtensionsView;
};
