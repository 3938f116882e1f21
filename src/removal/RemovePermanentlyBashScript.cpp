/*
 * Turns the given paths into up to three privileged-helper requests for root: clear the immutable
 * flags of locked parent folders, clear them on locked items, then remove the items. Each path's
 * flags and existence are read once, when the steps are built.
 */
#include "removal/RemovePermanentlyBashScript.h"

#include <map>

#include "foundation/FileManagerUtils.h"
#include "platform/FileFlags.h"
#include "platform/Root.h"

// `url` is declared first, so it is set before `flags` and `isExist` read it.
ShellURLInfo::ShellURLInfo(std::string path)
    : url(std::move(path)), flags(platform::fileFlags(url, false)),
      isExist(fileExistsWithoutTraversingSymbolicLinkAtPath(url)) {}

RemovePermanentlyBashScript::RemovePermanentlyBashScript(std::vector<std::string> paths, uid_t ownerUid)
    : m_paths(std::move(paths)), m_ownerUid(ownerUid) {}

std::vector<RootStep> RemovePermanentlyBashScript::buildRootSteps() {
    std::vector<ShellURLInfo> files, parents;
    std::map<std::string, bool> seenFiles, seenParents;
    for (const auto& p : m_paths) {
        std::string path = platform::normalizePath(p);
        // An empty path or "/" never reaches the helper.
        if (path.empty() || path == "/") continue;
        // `operator[]` inserts false on first sight, so only a path's first occurrence is kept, in
        // input order.
        if (!seenFiles[path]) {
            seenFiles[path] = true;
            files.emplace_back(path);
        }
        std::string parent = platform::deletingLastPathComponent(path);
        if (!seenParents[parent]) {
            seenParents[parent] = true;
            parents.emplace_back(parent);
        }
    }
    auto request = [](RootHelperProtocol::Operation operation) {
        RootHelperProtocol::Request r;
        r.operation = operation;
        // Only ClearFlags carries the immutable mask; Remove gets 0.
        r.flags = operation == RootHelperProtocol::Operation::ClearFlags ? platform::kImmutableFlags : 0;
        return r;
    };
    // Unreadable flags count as unlocked.
    auto locked = [](const ShellURLInfo& info) { return info.flags && (*info.flags & platform::kImmutableFlags); };
    // The locked parent folders first, then the locked items, then the items.
    RootHelperProtocol::Request unlockParents = request(RootHelperProtocol::Operation::ClearFlags);
    RootHelperProtocol::Request unlockItems = request(RootHelperProtocol::Operation::ClearFlags);
    RootHelperProtocol::Request remove = request(RootHelperProtocol::Operation::Remove);
    for (const auto& parent : parents)
        if (parent.isExist && locked(parent)) unlockParents.paths.push_back(parent.url);
    for (const auto& file : files) {
        // Gone items get neither an unlock nor a remove.
        if (!file.isExist) continue;
        if (locked(file)) unlockItems.paths.push_back(file.url);
        remove.paths.push_back(file.url);
    }
    std::vector<RootStep> steps;
    // Steps run parents, items, then removal, and empty requests are dropped; e.g. one locked file
    // in an unlocked folder gives two steps.
    for (auto* r : {&unlockParents, &unlockItems, &remove})
        if (!r->paths.empty()) steps.push_back({std::move(*r), nullptr});
    return steps;
}
