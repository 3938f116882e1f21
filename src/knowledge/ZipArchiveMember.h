#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One member of a ZIP archive held in memory, found by its exact name (a
// browser add-on package's icon, for example). Nothing when the archive does
// not read, has no member of that name, the member is larger than `maxBytes`
// or its data is damaged (the CRC is checked).
std::optional<std::string> zipArchiveMember(std::string_view archive, std::string_view memberName, uint64_t maxBytes);
