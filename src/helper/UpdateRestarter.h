#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/FileWatcher.h"

// Ends the helper when its own bundle disappears (the program was removed
// or replaced by an update), or the folder of the Mac it serves (the
// virtual root) does: a helper of a tree that is gone has nothing to watch.
class UpdateRestarter {
public:
    static UpdateRestarter& GetInstance();
    void onWatchedPathChanged();
    // What "quit" does (the program installs the application's quit). When
    // either is gone already, it quits at once.
    void setQuitAction(std::function<void()> quit);
    // Whether the bundle and the root are both still there.
    bool isStillInPlace() const;

private:
    UpdateRestarter();
    std::optional<std::string> m_bundlePath;
    std::unique_ptr<platform::FileWatcher> m_watcher;
    std::unique_ptr<platform::FileWatcher> m_rootWatcher;
    std::function<void()> m_quit;
};
