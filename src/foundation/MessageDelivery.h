#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/OpenRequestEndpoint.h"

// Hands a file to one of the two programs, as the workspace opens a file
// with an application: the running instance receives it over its endpoint;
// when none answers, the program's executable is started with the file as
// its argument. Paths cross as host paths.
namespace message_delivery {

// The endpoint of the program with this bundle identifier for this user
// and root.
platform::EndpointAddress endpointForProgram(std::string_view bundleId);

// `file` (logical) opened with the program at `appBundlePath`; without a
// file the program is only started (or, running, asked to come forward).
// Answers whether the request was delivered or the program started.
bool openFileWithApplication(const std::optional<std::string>& file, std::string_view appBundlePath,
                             std::string_view bundleId);

}  // namespace message_delivery
