#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class SpecificRemoveInfo;

// Posted on the main queue when the drop session's applications change (by
// the session, when requests were added) and when a session has finished
// (by the coordinator). Observers read the coordinator's selectedAppNames.
inline constexpr std::string_view kOnDragAndDropManagerChangedNotificationName = "onDragAndDropManagerChanged";

// The application delegate's one drop coordinator: applications to remove
// that do not come from the list (dropped on the window, opened with the
// program, chosen in the uninstall and reset panels).
class DragAndDropCoordinator {
public:
    virtual ~DragAndDropCoordinator() = default;
    // Logical paths of application bundles, handed over in one call.
    virtual void uninstallPaths(const std::vector<std::string>& paths) = 0;
    virtual void resetPaths(const std::vector<std::string>& paths) = 0;
    // Whether drops are taken now (not before the first scan, not while a
    // removal runs).
    virtual bool isEnabled() const { return true; }
    // The review panel disables drops once when its removal starts and
    // enables them again, then reports its closing, when it closes.
    virtual void enable() {}
    virtual void disable() {}
    virtual void onRemoveDialogClosed() {}
    // The names of the applications the current session is looking up.
    virtual std::vector<std::string> selectedAppNames() const { return {}; }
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
