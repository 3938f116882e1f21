#pragma once

#include <memory>
#include <optional>
#include <string>

#include "removal/UnifiedRemoveItem.h"

class TempRoot;

// Both routes of the shell tasks, set up for a test in a root: the program
// bundle "/Applications/Brisqo Pro.app" with the stored task starter, the
// command shims, and the privileged helper started by a stand-in for its
// launcher, which writes each prompt to `prompts` and refuses while the
// file `refuse` exists. Undone when it goes.
class ShellTaskRoutes {
public:
    static constexpr const char* kBundle = "/Applications/Brisqo Pro.app";

    ShellTaskRoutes(const TempRoot& root, const std::string& bundleIdentifier);
    ~ShellTaskRoutes();
    ShellTaskRoutes(const ShellTaskRoutes&) = delete;
    ShellTaskRoutes& operator=(const ShellTaskRoutes&) = delete;

    // The launcher refuses every prompt from now on, or stops refusing.
    void refusePrompts(bool refuse) const;
    size_t promptCount() const;

    std::string work;  // a private host folder for the test, removed at the end
    std::string prompts, refuse;
};

std::string readWholeFile(const std::string& path);

// A file item that only gives its path (removal is the engine's business).
struct PathOnlyFileItem : UnifiedRemoveFileItem {
    explicit PathOnlyFileItem(std::string p) : path(std::move(p)) {}
    std::string path;
    void removeItemWithListener(const std::shared_ptr<UnifiedRemoveItemListener>&) override {}
    void onUnifiedRemoveItemRemoveCompleted(bool, const std::optional<platform::Error>&) override {}
    std::string getUnifiedRemoveFileItemPath() const override { return path; }
};
