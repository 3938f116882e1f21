#pragma once

#include <functional>
#include <memory>

class ApplicationsVCInterface;
class QWidget;
class SelectedFilesVCPresenterController;
class SpecificRemoveInfo;

// The review panel: what will be removed, the removal's progress, its results.
class SelectedFilesVCInterface {
public:
    virtual ~SelectedFilesVCInterface() = default;
    // Built on first use and owned by the panel, which deletes it at its
    // end; the main window only places it.
    virtual QWidget* view() = 0;
    virtual void setSpecificRemoveInfo(const std::shared_ptr<SpecificRemoveInfo>& info) = 0;
    virtual std::shared_ptr<SpecificRemoveInfo> specificRemoveInfo() const = 0;
    virtual void setPresenterController(SelectedFilesVCPresenterController* presenter) = 0;
    // False while the panel animates or a removal runs.
    virtual bool isPossibleToClose() const = 0;
    virtual bool hasSelectedAppAndFirstResponder() const = 0;
    // Closes the panel (during a removal it first asks whether to stop); the
    // completion (may be empty) gets true once closed, false when it stays.
    // On closing the panel asks its presenter's controller to remove it.
    virtual void hideAnimationWithCompletion(std::function<void(bool)> completion) = 0;
};

// Whoever shows the review panel: the applications screen's presenter, or
// the window of a removal offered by a notification.
class SelectedFilesVCPresenterController {
public:
    virtual ~SelectedFilesVCPresenterController() = default;
    // Takes the panel away; the completion comes once that is done (a host
    // window that closes itself may never call it).
    virtual void processCloseActionWithCompletion(std::function<void()> completion) = 0;
    // The applications screen showing the panel; none in a window of its own.
    virtual ApplicationsVCInterface* controller() const = 0;
    // False while the presenter is busy (sliding): the panel then stays.
    virtual bool isReadyToWork() const = 0;
};

// Slides the review panel in over the content of the main window.
class SelectedFilesVCPresenterInterface : public SelectedFilesVCPresenterController {
public:
    virtual void setController(ApplicationsVCInterface* controller) = 0;
    virtual void setViewToHide(QWidget* view) = 0;
    virtual void setSelectedFilesVC(SelectedFilesVCInterface* panel) = 0;
    virtual void showAnimatedWithCompletion(bool animated, std::function<void(bool)> completion) = 0;
};
