#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/OpenRequestEndpoint.h"
#include "platform/RunningApplications.h"

// Hands a file to one of the two programs, as the workspace opens a file
// with an application: the running instance receives it over its endpoint;
// when none answers, the program's executable is started with the file as
// its argument. Paths cross as host paths.
namespace message_delivery {

// The endpoint of the program with this bundle identifier for this user
// and root.
platform::EndpointAddress endpointForProgram(std::string_view bundleId);

// The running processes of the program with this bundle identifier that
// serve this user and root. The program's own bundle (and the helper inside
// it) runs for any root, so a process started from it counts only while it
// holds this root's instance lock; a copy installed inside the tree serves
// that tree.
std::vector<platform::RunningApplication> runningPrograms(std::string_view bundleId);
std::optional<platform::RunningApplication> runningProgram(std::string_view bundleId);

// `file` (logical) handed to the running instance over its endpoint only;
// nothing is started. Answers whether it took the request.
bool deliverToRunningProgram(const std::string& file, std::string_view bundleId);

// `file` (logical) opened with the program at `appBundlePath`; without a
// file the program is only started (or, running, asked to come forward).
// Answers whether the request was delivered or the program started.
bool openFileWithApplication(const std::optional<std::string>& file, std::string_view appBundlePath,
                             std::string_view bundleId);

}  // namespace message_delivery
