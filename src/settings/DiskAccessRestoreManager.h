#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

// The one place asked whether a folder may be read. The program reads the
// file system directly, so every question is answered YES; the one state is
// the cached answer for the home folder, NO until the first update (the
// first full rescan).
class DiskAccessRestoreManager {
public:
    static DiskAccessRestoreManager& GetInstance();
    // Back to the state of launch (tests).
    static void resetForTesting();

    // At launch: gives back access to folders the user granted earlier. Every
    // folder is accessible here, so there is nothing to restore.
    void restoreAccessToFolders() {}

    bool isApplicationsFolderAccessible() const { return true; }
    bool isPathAccessible(std::string_view) const { return true; }
    bool isUserFolderAccessibleNotCachedValue() const { return true; }
    std::string getRootFolderPath() const { return "/"; }
    // The user's real home folder.
    std::string getUserFolderPath() const;

    // Nothing about folder access is kept or asked for: these only mark the
    // places where a program that had to ask would record or drop a grant.
    void saveAccessToPath(std::string_view) {}
    void saveAccessToUrl(std::string_view) {}
    void removeAccessToPath(std::string_view) {}

    // Caches the current answer for the home folder (isUserFolderAccessibleNotCachedValue), then, on the main
    // queue, tells the observer of access changes (the news window).
    void updateIsUserFolderAccessibleCachedValue();
    bool isUserFolderAccessibleCachedValue() const { return m_isUserFolderAccessibleCachedValue.load(); }

    // The news window registers here to hear that access to the home folder
    // changed; nothing is told while none is set.
    void setUserFolderAccessChangedHandler(std::function<void()> handler);

private:
    DiskAccessRestoreManager() = default;

    std::atomic<bool> m_isUserFolderAccessibleCachedValue{false};
    std::mutex m_mutex;
    std::function<void()> m_accessChangedHandler;
};
