/*
 * Ends a set of processes, each known by its pid and start time, either through a bash script run
 * as the user or through one request to the privileged helper. The two factories turn pid texts or
 * application names into these identities. `requireAdminPrivileges` picks between the paths by
 * checking who owns the targets that are still running.
 */
#include "removal/PkillBashScript.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/RunningApplications.h"

PkillBashScript::PkillBashScript(std::vector<Process> processes) : m_processPIDs(std::move(processes)) {}

std::shared_ptr<PkillBashScript> PkillBashScript::initWithPIDs(const std::vector<std::string>& pids) {
    std::vector<Process> processes;
    for (const auto& text : pids) {
        // Only 1 to 9 decimal digits pass, so signs, spaces and empty texts are dropped and
        // `strtol` cannot exceed a 32-bit pid.
        if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) continue;
        pid_t pid = static_cast<pid_t>(std::strtol(text.c_str(), nullptr, 10));
        // A pid without a start time is gone and is left out.
        if (auto start = platform::processStartTime(pid)) processes.push_back({pid, *start});
    }
    return std::make_shared<PkillBashScript>(std::move(processes));
}

std::shared_ptr<PkillBashScript> PkillBashScript::initWithProcesses(const std::vector<std::string>& names) {
    std::vector<Process> processes;
    // Output follows the running-applications order; `break` adds each application once even when
    // its name is listed twice.
    for (const auto& app : platform::runningApplications())
        for (const auto& name : names)
            if (app.localizedName == name) {
                processes.push_back(app.process);
                break;
            }
    return std::make_shared<PkillBashScript>(std::move(processes));
}

// Gone targets are skipped; any target owned by another user or with an unreadable owner needs
// root; an empty list needs none.
bool PkillBashScript::requireAdminPrivileges() const {
    const uid_t user = ::geteuid();
    for (const auto& process : m_processPIDs) {
        if (!platform::isProcessRunning(process)) continue;  // gone: nothing to end
        const auto owner = platform::processOwner(process);
        if (!owner || *owner != user) return true;
    }
    return false;
}

BashScriptText PkillBashScript::buildScript() {
    BashScriptText script;
    // The script drops everything up to the last ") " in /proc/<pid>/stat, so $1 is the state and
    // ${20} the start time. A zombie counts as gone. Signal 0 only tests for a match, and the
    // function returns 0 while any target still matches. After TERM it polls 20 times at 0.1 s,
    // then sends KILL to any that remain, and ends with `true` so the exit status is 0.
    script.text = R"BASH(brisqo_targets=("$@")
brisqo_started_at() {
  local stat
  brisqo_start=
  read -r stat < "/proc/$1/stat" 2>/dev/null || return 1
  set -- ${stat##*) }
  [ "$1" != Z ] || return 1
  brisqo_start=${20}
}
brisqo_signal_matching() {
  local i found=1
  for ((i = 0; i + 1 < ${#brisqo_targets[@]}; i += 2)); do
    brisqo_started_at "${brisqo_targets[i]}" || continue
    if [ "$brisqo_start" = "${brisqo_targets[i + 1]}" ]; then
      found=0
      [ "$1" = 0 ] || kill "-$1" -- "${brisqo_targets[i]}" 2>/dev/null
    fi
  done
  return $found
}
if brisqo_signal_matching TERM; then
  for ((brisqo_wait = 0; brisqo_wait < 20; brisqo_wait++)); do
    brisqo_signal_matching 0 || break
    sleep 0.1
  done
  brisqo_signal_matching KILL
fi
true)BASH";
    // Two arguments per process, pid then start time, matching the script's stride of two.
    for (const auto& p : m_processPIDs) {
        script.arguments.push_back(std::to_string(p.pid));
        script.arguments.push_back(std::to_string(p.startTime));
    }
    return script;
}

std::vector<RootStep> PkillBashScript::buildRootSteps() {
    RootHelperProtocol::Request request;
    request.operation = RootHelperProtocol::Operation::EndProcesses;
    for (const auto& p : m_processPIDs) request.processes.push_back({p.pid, p.startTime});
    // No targets give no steps at all, not an empty request.
    if (request.processes.empty()) return {};
    return {{std::move(request), nullptr}};
}
