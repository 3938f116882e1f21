#pragma once

#include <memory>
#include <string>
#include <vector>

class SpecificRemoveInfo;

// The application delegate's one drop coordinator: applications to remove
// that do not come from the list (dropped on the window, opened with the
// program, chosen in the uninstall and reset panels).
class DragAndDropCoordinator {
public:
    virtual ~DragAndDropCoordinator() = default;
    // Logical paths of application bundles, handed over in one call.
    virtual void uninstallPaths(const std::vector<std::string>& paths) = 0;
    virtual void resetPaths(const std::vector<std::string>& paths) = 0;
};

// The description of the applications of one drop session, from which the
// review panel's removal description is built.
class DragAndDropRemoveDialogInfoInterface {
public:
    virtual ~DragAndDropRemoveDialogInfoInterface() = default;
    // The removal description: of every application of the session, or of
    // those added since the last panel only.
    virtual std::shared_ptr<SpecificRemoveInfo> buildSpecificRemoveInfoWithOnlyNewApps(bool onlyNewApps) = 0;
};
