#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ProcessTable.h"
#include "removal/BashScript.h"

// Ends processes that did not quit when asked. A process is known by its pid
// together with its start time: the script sends SIGTERM to each one whose
// start time still matches, waits up to 2 s, then sends SIGKILL to those
// still alive with the same start time. A pid that is gone or now belongs to
// another process is left alone.
class PkillBashScript : public BashScript {
public:
    using Process = platform::ProcessIdentity;

    explicit PkillBashScript(std::vector<Process> processes);
    // Every running application whose localized name is one of the names
    // (exact, case-sensitive; every instance counts), in the list's order.
    static std::shared_ptr<PkillBashScript> initWithProcesses(const std::vector<std::string>& names);
    // Pids as decimal texts; each is paired with its start time now. A text
    // that is not a pid, or a pid that is gone, is left out.
    static std::shared_ptr<PkillBashScript> initWithPIDs(const std::vector<std::string>& pids);

    const std::vector<Process>& processPIDs() const { return m_processPIDs; }

    // Ending one's own processes needs no administrator: only a target that
    // belongs to another user (or whose owner cannot be read) asks for it.
    // Without this a Terminate would fail outright where no administrator
    // prompt can be shown, and the running application would stay.
    bool requireAdminPrivileges() const override;
    bool allowBackgroundBuild() const override { return true; }
    BashScriptText buildScript() override;
    // As root: one typed request of the privileged helper, which does the
    // same by pidfd and ends only the programs inside the tree.
    std::vector<RootStep> buildRootSteps() override;

private:
    std::vector<Process> m_processPIDs;
};
