#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

// What the bundle identifier search reads of the extension groups: the
// bundle identifier of every item of every group, the items the extension
// skip list keeps out included (for a launch agent its launchd label). The
// extension manager registers itself as the source; until it does, there are
// no extension identifiers.
class ExtensionBundleIDsSource {
public:
    virtual ~ExtensionBundleIDsSource() = default;
    // Calls the block once per item that has a bundle identifier, group after
    // group, on the caller's queue.
    virtual void enumerateExtensionBundleIDs(const std::function<void(const std::string& bundleID)>& block) = 0;

    static std::shared_ptr<ExtensionBundleIDsSource> shared() {
        std::lock_guard lock(state().mutex);
        return state().source;
    }
    static void setShared(std::shared_ptr<ExtensionBundleIDsSource> source) {
        std::lock_guard lock(state().mutex);
        state().source = std::move(source);
    }

private:
    struct State {
        std::mutex mutex;
        std::shared_ptr<ExtensionBundleIDsSource> source;
    };
    static State& state() {
        static State s;
        return s;
    }
};
