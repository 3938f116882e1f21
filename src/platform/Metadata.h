#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Clock.h"

// Stand-ins for the system's per-file metadata and containers.
namespace platform {

// The date an item was last opened, as the system records it (the extended
// attribute "com.apple.lastuseddate#PS": seconds and nanoseconds since 1970,
// little-endian). Nothing when the item has no such record.
std::optional<TimePoint> lastUsedDate(std::string_view path);
// Records it (tools and tests lay out trees with it).
bool setLastUsedDate(std::string_view path, TimePoint date);

// The shared container of an application group: ~/Library/Group Containers/<id>.
std::optional<std::string> containerForApplicationGroup(std::string_view groupIdentifier);

// The first user-domain entry of the system's search path for Application Support.
std::string userApplicationSupportDirectory();

}  // namespace platform
