/*
 * Filters dragged paths down to applications and keeps them until the drop. setPaths checks each
 * path with acceptedPathFor and keeps the results only when none is refused;
 * uninstallCollectedPaths passes them to the coordinator and empties the list.
 */
#include "shell/DropAppToUninstallModel.h"

#include "foundation/PathsGenerator.h"
#include "leftovers/ApplicationDirectoryUtils.h"
#include "platform/FileManager.h"
#include "settings/DiskAccessRestoreManager.h"
#include "shell/DragAndDropInterfaces.h"

std::string DropAppToUninstallModel::acceptedPathFor(const std::string& path) {
    // A link is an alias, never an application of its own, whatever its name.
    if (!platform::isSymbolicLink(path)) return ApplicationDirectoryUtils::isApplicationAtPath(path) ? path : std::string();
    // A link is followed one step only: a target that is itself a link is refused, so chains are
    // never walked.
    const auto target = platform::resolveAlias(path);
    if (!target || platform::isSymbolicLink(*target) || !ApplicationDirectoryUtils::isApplicationAtPath(*target))
        return {};
    if (!DiskAccessRestoreManager::GetInstance().isPathAccessible(*target)) return {};
    if (PathsGenerator::GetInstance().pathInTrash(*target)) return {};
    return *target;
}

uint64_t DropAppToUninstallModel::setPaths(const std::vector<std::string>& paths) {
    if (paths.empty()) return kDragOperationNone;
    m_paths.clear();
    for (const auto& path : paths) {
        auto accepted = acceptedPathFor(path);
        if (accepted.empty()) {
            // One refusal refuses the whole drag: with three paths and the second refused, the
            // first is dropped again and none is answered.
            m_paths.clear();
            return kDragOperationNone;
        }
        m_paths.push_back(std::move(accepted));
    }
    return kDragOperationCopy;
}

void DropAppToUninstallModel::uninstallCollectedPaths(DragAndDropCoordinator& coordinator) {
    auto paths = std::move(m_paths);
    // A moved-from vector is only valid but unspecified, so clear() makes the emptiness certain.
    m_paths.clear();
    if (!paths.empty()) coordinator.uninstallPaths(paths);
}
