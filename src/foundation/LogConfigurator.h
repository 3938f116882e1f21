#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Clock.h"

// The data of one file entry of a log. With saveOnlyPathData the entry is
// the path alone; otherwise it also carries size, modification date and
// whether it is a folder.
class LogConfigurator {
public:
    std::string path;
    bool saveOnlyPathData = false;
    uint64_t size = 0;
    bool isDirectory = false;
    std::optional<platform::TimePoint> modificationDate;
};
