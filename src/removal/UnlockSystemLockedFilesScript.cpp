/*
 * Turns the stored paths into at most one root step, a request for the privileged helper to clear
 * the immutable flags, or into no step at all.
 */
#include "removal/UnlockSystemLockedFilesScript.h"

#include "platform/FileFlags.h"
#include "platform/Root.h"

UnlockSystemLockedFilesScript::UnlockSystemLockedFilesScript(std::vector<std::string> paths, uid_t ownerUid)
    : m_paths(std::move(paths)), m_ownerUid(ownerUid) {}

std::vector<RootStep> UnlockSystemLockedFilesScript::buildRootSteps() {
    RootHelperProtocol::Request request;
    request.operation = RootHelperProtocol::Operation::ClearFlags;
    request.flags = platform::kImmutableFlags;
    for (const auto& p : m_paths) {
        const std::string path = platform::normalizePath(p);
        // Paths that are empty or the root folder after normalizing are dropped; when none are
        // left no step is returned, so the helper is not called.
        if (!path.empty() && path != "/") request.paths.push_back(path);
    }
    if (request.paths.empty()) return {};
    return {{std::move(request), nullptr}};
}
