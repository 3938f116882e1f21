#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tracking/PathForRemove.h"

// Delivers the paths the user chose in the notification to the program.
class NotificationsManager {
public:
    static NotificationsManager& GetInstance();
    void removeFilePaths(const std::vector<std::shared_ptr<PathForRemove>>& paths);

    // The program to open the message with: the running one, else the one the
    // application registry knows, overridden by the program bundle that
    // holds the helper itself.
    static std::optional<std::string> programBundlePath();

    // Tests: replaces "open a file (or, with none, just the program) with it".
    using Opener = std::function<void(const std::optional<std::string>& file, const std::string& appBundlePath)>;
    static void setOpenerForTesting(Opener opener);

private:
    NotificationsManager() = default;
};
