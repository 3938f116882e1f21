#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "removal/BashScript.h"

// Clears the system-immutable and the user-immutable flag of every path (as
// root), on the item itself, never through a final link, as one typed file
// operation of the privileged helper, which reaches each path of the tree by
// descriptor: a linked folder planted on the way cannot redirect it.
class UnlockSystemLockedFilesScript : public BashScript {
public:
    // Logical paths; `ownerUid` is the real user's id.
    explicit UnlockSystemLockedFilesScript(std::vector<std::string> paths, uid_t ownerUid);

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
