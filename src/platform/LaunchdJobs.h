#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Error.h"
#include "platform/PropertyList.h"

// Our stand-in for launchd's job list. Each domain (the user's and the
// system's) keeps its loaded jobs in one property list inside the root,
// /private/var/db/com.quorvel.brisqo.launchd/<domain>.plist: an array of job
// dictionaries (the keys of the job file, plus "PID" while the job runs and
// kLaunchdJobFileKey, the job file it was loaded from, as launchd knows it)
// in the order they were loaded. The launchctl stand-in writes it, each change
// under the list's FileChangeLock across processes; the program only reads it.
namespace platform {

enum class LaunchdDomain { User, System };

// The logical path of the job file a loaded job came from; none for a job
// loaded from a file handed on open (the privileged helper's).
inline constexpr std::string_view kLaunchdJobFileKey = "JobFile";

// The file of a domain (logical).
std::string launchdJobsFile(LaunchdDomain domain);

// The loaded jobs of the domain, in load order. No file is no job; a file
// that is not an array gives no job either; entries that are not
// dictionaries are passed over.
std::vector<PlistDict> launchdJobDictionaries(LaunchdDomain domain);

// Loads the job: it replaces a job of the same "Label" in that domain, or
// joins the end. A job without a text "Label" is refused.
Result<void> addLaunchdJob(LaunchdDomain domain, const PlistDict& job);

// Drops the job of that label from the domain; false when there was none.
Result<bool> removeLaunchdJob(LaunchdDomain domain, std::string_view label);

// The mark the privileged helper sets in the environment it fixes for its
// children: launchctl then acts on the system domain.
inline constexpr std::string_view kPrivilegedEnvironmentMark = "BRISQO_PRIVILEGED";

}  // namespace platform
