#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/PropertyList.h"

class SkipLeftoversManager;
class SkipListManager;

// The typed settings over the standard user defaults. Every getter knows its
// key and default. The settings marked "read once" are read on first use and
// then answered from memory, their setters updating memory and the user
// defaults together; a change made to the user defaults from outside is not
// seen until the next launch. Thread-safe.
class UserDefaultsSettings {
public:
    static UserDefaultsSettings& GetInstance();
    // Forgets every value read so far (tests).
    static void resetForTesting();

    // "KEY_removeFilesPermanently", default NO, read once. While NO a listed
    // file that lies in the Trash counts as removed by the user.
    bool removeFilesPermanently();

    // "KEY_unsafeUninstallMode", default NO, read once.
    bool unsafeUninstallMode();
    void setUnsafeUninstallMode(bool value);

    // "KEY_logRemovedFiles", default YES, read once.
    bool logRemovedFiles();
    void setLogRemovedFiles(bool value);

    // "KEY_appsSortType_1": the stored number when it is 0 to 6, else 2; read
    // at every call. The setter stores only 0 to 6 and synchronizes.
    int32_t appsSortType();
    void setAppsSortType(int32_t value);
    static bool isValidSort(int64_t value) { return value >= 0 && value <= 6; }

    // "KEY_skip_applications", the skip list in its earlier format; read
    // once, an empty array when absent or not an array. Erasing removes the
    // key; the copy in memory stays.
    platform::PlistArray oldSkipApplications();
    void eraseOldSkipApplications();

    // The one user skip list, made on the first request (once per process,
    // also when two threads ask together) from the legacy array above, which
    // it migrates and then erases.
    SkipListManager& skipListManager();

    // "KEY_skip_leftovers", read once, an empty array when absent or not an
    // array. The setter replaces the value, writes it (nothing removes the
    // key), synchronizes and posts "SkipListChangedNotification".
    platform::PlistArray skipLeftoversData();
    void setSkipLeftoversData(std::optional<platform::PlistArray> value);
    // The one list of skipped leftovers, made on the first request from
    // skipLeftoversData and saving through setSkipLeftoversData.
    SkipLeftoversManager& skipLeftoversManager();

    // "KEY_skip_extensions", read once, nothing when absent or not a
    // dictionary. The setter works as the one of skipLeftoversData.
    std::optional<platform::PlistDict> skipExtensionItemsInfo();
    void setSkipExtensionItemsInfo(std::optional<platform::PlistDict> value);

private:
    UserDefaultsSettings() = default;
    bool cachedBool(std::optional<bool>& cache, const char* key, bool defaultValue);
    void saveBool(std::optional<bool>& cache, const char* key, bool value);
    void reset();

    std::mutex m_mutex;
    std::optional<bool> m_removeFilesPermanently;
    std::optional<bool> m_unsafeUninstallMode;
    std::optional<bool> m_logRemovedFiles;
    std::optional<platform::PlistArray> m_oldSkipApplications;
    std::optional<platform::PlistArray> m_skipLeftoversData;
    bool m_skipExtensionItemsInfoRead = false;
    std::optional<platform::PlistDict> m_skipExtensionItemsInfo;
    std::mutex m_managersMutex;
    std::shared_ptr<SkipLeftoversManager> m_skipLeftoversManager;
    std::shared_ptr<SkipListManager> m_skipListManager;
};
