#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Clock.h"

class AppDependencyItem;

// What an entry shows: names, icon, dates, and whether it is the remains of a
// removed application. One per entry, owned by it.
class BaseAppDisplayInfo {
public:
    std::optional<platform::TimePoint> creationDate;
    std::shared_ptr<AppDependencyItem> mainBundleDependencyItem;
    // An entry is remains until its files show an application.
    bool isLeftover = true;
    std::optional<std::string> pathToIcon;
    std::optional<std::string> displayName;
    std::optional<std::string> binaryName;
    std::optional<platform::TimePoint> lastAccessDate;
};
