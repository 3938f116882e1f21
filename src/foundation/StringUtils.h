#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/PropertyList.h"

// Path and text helpers shared by every subsystem.

// True when `path` lies strictly inside `folder`: it begins with the folder,
// is longer, and the next character is "/". Case-sensitive; a folder given
// with a trailing "/" contains nothing.
bool isInFolder(std::string_view path, std::string_view folder);
// Case-insensitive suffix test; an empty or missing suffix is NO.
bool hasCaseInsensitiveSuffix(std::string_view text, std::optional<std::string_view> suffix);
// Only the first case-sensitive occurrence is replaced.
std::string stringByReplacingFirstOccuranceOfString(std::string_view text, std::string_view target,
                                                    std::string_view replacement);
// Untyped values read from property lists and JSON: the text, or nothing.
std::optional<std::string> asString(const platform::PlistValue* value);
std::optional<std::string> asString(const std::any& value);
// A byte count as the interface shows sizes ("1.5 MB").
std::string convertToStringFromFileSize(uint64_t bytes);
