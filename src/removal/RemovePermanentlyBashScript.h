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
// native file operation of the privileged helper. Built when the task
// starts; items that are gone then get no line.
class RemovePermanentlyBashScript : public BashScript {
public:
    RemovePermanentlyBashScript(std::vector<std::string> paths, uid_t ownerUid);

    const std::vector<std::string>& paths() const { return m_paths; }
    bool requireAdminPrivileges() const override { return true; }
    bool allowBackgroundBuild() const override { return true; }
    // Arguments: the user's uid, then the host paths the lines name by index.
    BashScriptText buildScript() override;

private:
    std::vector<std::string> m_paths;
    uid_t m_ownerUid;
};
