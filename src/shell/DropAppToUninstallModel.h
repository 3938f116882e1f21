#pragma once

#include <cstdint>
#include <string>
#include <vector>

class DragAndDropCoordinator;

// Decides, while a drag is over the main window, whether its files may be
// dropped: every one an application, or an alias (our symbolic link) whose
// target, one step away, is an application outside the Trash. On the drop
// it hands the accepted paths to the coordinator. Main thread.
class DropAppToUninstallModel {
public:
    // The drag operations it answers.
    static constexpr uint64_t kDragOperationNone = 0;
    static constexpr uint64_t kDragOperationCopy = 1;

    // Logical paths of the drag; copy when all are accepted, else none (and
    // no paths). An empty list answers none and keeps the previous paths.
    uint64_t setPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& paths() const { return m_paths; }
    // Hands the accepted paths over for uninstalling, then forgets them.
    void uninstallCollectedPaths(DragAndDropCoordinator& coordinator);

    // The path to collect for one dragged path, or empty when refused.
    static std::string acceptedPathFor(const std::string& path);

private:
    std::vector<std::string> m_paths;
};
