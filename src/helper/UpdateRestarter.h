#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/FileWatcher.h"

// Ends the helper when its own bundle disappears (the program was removed
// or replaced by an update).
class UpdateRestarter {
public:
    static UpdateRestarter& GetInstance();
    void onWatchedPathChanged();
    // What "quit" does (the program installs the application's quit).
    void setQuitAction(std::function<void()> quit) { m_quit = std::move(quit); }

private:
    UpdateRestarter();
    std::optional<std::string> m_bundlePath;
    std::unique_ptr<platform::FileWatcher> m_watcher;
    std::function<void()> m_quit;
};
