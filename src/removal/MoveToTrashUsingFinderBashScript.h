#pragma once

#include <string>
#include <vector>

#include "removal/BashScript.h"

// Moves items to the Trash through Finder (AppleScript through osascript, as
// the user). Built when the task starts, from the file system as it is then:
// first one block that unlocks the locked parent folders, then the files in
// batches of at most 10000, each file unlocked first when it is locked.
// Missing items are left out; when nothing exists the text is empty.
class MoveToTrashUsingFinderBashScript : public BashScript {
public:
    static constexpr size_t kBatchSize = 10000;
    // A batch also closes before its arguments pass this many bytes, so that
    // every osascript command line stays well below the system's limit.
    static constexpr size_t kBatchBytes = 1024 * 1024;

    explicit MoveToTrashUsingFinderBashScript(std::vector<std::string> paths);

    const std::vector<std::string>& paths() const { return m_paths; }
    bool requireAdminPrivileges() const override { return false; }
    bool allowBackgroundBuild() const override { return true; }
    BashScriptText buildScript() override;

private:
    std::vector<std::string> m_paths;
};
