#pragma once

#include <functional>

#include "shell/DragAndDropManager.h"

class ApplicationsVC;

// The drop coordinator's way to the review panel: the content controller of
// the main window, asked for anew each time (none while there is no window).
class ApplicationsVCDropHost : public DragAndDropPanelHost {
public:
    explicit ApplicationsVCDropHost(std::function<ApplicationsVC*()> applicationsVC)
        : m_applicationsVC(std::move(applicationsVC)) {}

    SelectedFilesVCInterface* openRemoveDialog() override;
    bool showSelectedFilesVCWithDragAndDropInfo(const std::shared_ptr<DragAndDropRemoveDialogInfo>& info, bool animated,
                                                std::function<void(bool)> completion) override;

private:
    std::function<ApplicationsVC*()> m_applicationsVC;
};

class AppDelegate;

// Makes the program's one drop coordinator over the shared delegate's main
// window, hands it out through the shell services, and lets the delegate
// offer the applications opened with the program to it.
std::shared_ptr<DragAndDropManager> installDragAndDropManager(AppDelegate& delegate);
