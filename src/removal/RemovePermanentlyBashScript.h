#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "removal/BashScript.h"

// One path of a permanent removal, looked at once.
struct ShellURLInfo {
    explicit ShellURLInfo(std::string path);
    std::string url;                      // logical path
    std::optional<uint32_t> flags;        // immutable flags; nothing when unreadable
    bool isExist = false;                 // a dangling link exists
};

// Deletes items for good, as root: clears the flags of locked parent folders,
// then of each locked item, then removes it with its contents, each step a
// typed file operation of the privileged helper on the items' paths in the
// tree. Built when the task starts; items that are gone then are left out.
class RemovePermanentlyBashScript : public BashScript {
public:
    RemovePermanentlyBashScript(std::vector<std::string> paths, uid_t ownerUid);

    const std::vector<std::string>& paths() const { return m_paths; }
    bool requireAdminPrivileges() const override { return true; }
    bool allowBackgroundBuild() const override { return true; }
    // Root's work has no text form.
    BashScriptText buildScript() override { return {}; }
    std::vector<RootStep> buildRootSteps() override;

private:
    std::vector<std::string> m_paths;
    // The helper works for the program's own user; kept for the callers.
    [[maybe_unused]] uid_t m_ownerUid;
};
