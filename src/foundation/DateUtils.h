#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Clock.h"

// Dates of files and their display. URLs are given as text; only "file"
// URLs and plain paths name files.

// Last use as the system recorded it; nothing when it has no record.
std::optional<platform::TimePoint> filesLastAccessDate(std::string_view url);
// When the item came: the earlier of its birth and its modification date.
std::optional<platform::TimePoint> filesCreationDate(std::string_view url);
// Medium date without time; empty for the epoch, which stands for "unknown".
std::string localizedShortStringDate(platform::TimePoint date);
