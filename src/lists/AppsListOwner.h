#pragma once

#include <cstdint>
#include <memory>

#include "leftovers/AppsContainer.h"

class AppsGroupItem;
class SpecificRemoveInfo;
class ConcurrentSelectionAlertManager;
class QWidget;

// Everything the applications list asks of the main content controller that
// owns it (and, through it, of the bottom bar, the right-hand panel and the
// recommendations). Nothing else of the owner is reached, so tests replace
// the owner with a fake.
class AppsListOwner {
public:
    virtual ~AppsListOwner() = default;

    // The screen shown: 0 applications, 1 remains, 2 extensions. The owner
    // announces a change only when the value differs.
    virtual int64_t screenState() const = 0;
    virtual void setScreenState(int64_t screenState) = 0;
    virtual void onScanStarted() = 0;
    virtual void onScanFinished() = 0;
    virtual void onScreenStateUpdateFinished() = 0;

    // The extensions screen: the right-hand panel switches to the extensions
    // panel and back. The left-hand list of extensions is a view the owner
    // makes on the list's first request and hands over to the list, which
    // keeps it; none while the program has no extensions list.
    virtual void showAppDepExtensionsVC() = 0;
    virtual void removeAppDepExtensionsVC() = 0;
    virtual QWidget* createAppListExtensionsView() { return nullptr; }
    virtual void makeAppListExtensionsTableFirstResponder() {}

    // The bottom bar.
    virtual void updateRemoveStatus() = 0;
    virtual void tryToShowRecommendationsAfterSomeDelay() = 0;
    // The recommendations: whether the remains screen is shown.
    virtual void setLeftoversTabActive(bool active) = 0;

    // The questions a tick asks when it touches files other applications
    // share; without one a tick changes nothing.
    virtual ConcurrentSelectionAlertManager* concurrentSelectionAlertManager() { return nullptr; }
    // Tells that a ticked group's folder itself stays (it holds other files).
    virtual void showFolderWillNotBeRemovedAlertForGroup(const std::shared_ptr<AppsGroupItem>&) {}
    // Opens the removal review for what the request names.
    virtual void showSelectedFilesVCWithSpecificRemoveInfo(const std::shared_ptr<SpecificRemoveInfo>&) {}
};
