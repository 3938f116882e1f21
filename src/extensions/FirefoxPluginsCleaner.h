#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "extensions/BrowserFiles.h"

// Takes removed add-ons out of the first Firefox profile's "addons.json".
// The shared cleaner reads the list when first used in a removal run and is
// dropped at the run's finish, so the next run reads it again. The list is
// written atomically after each add-on; when Firefox changed the file since
// it was read, it is read again and this run's removals are applied to it.
class FirefoxPluginsCleaner {
public:
    // The cleaner of the current run, made on first use.
    static std::shared_ptr<FirefoxPluginsCleaner> shared() {
        std::lock_guard lock(slotMutex());
        auto& slot = sharedSlot();
        if (!slot) slot = create();
        return slot;
    }
    // Drops the shared cleaner, so that the next use reads the add-on files
    // anew (the finish of a removal run, through ExtRemovalRunFinish).
    static void releaseShared() {
        std::lock_guard lock(slotMutex());
        sharedSlot().reset();
    }

    const std::optional<std::string>& profilePath() const { return m_profilePath; }
    const std::optional<std::string>& addonsJSONPath() const { return m_addonsJSONPath; }
    void removeOccurancesOfAddonWithId(const std::string& addonId);

    // The profile folder named by the first "Path=" line of the Firefox
    // folder's "Profiles.ini", always taken relative to that folder; nothing
    // when there is none, it holds a ".." component or it leads outside.
    static std::optional<std::string> firstProfileFolder(const std::string& firefoxFolder);
    // Removes the first element of "addons" whose "id" is the identifier and
    // answers it; nothing when there is none.
    static std::optional<nlohmann::ordered_json> removeAddonFromList(nlohmann::ordered_json& document,
                                                                     const std::string& addonId);

private:
    static std::shared_ptr<FirefoxPluginsCleaner> create();
    static std::mutex& slotMutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::shared_ptr<FirefoxPluginsCleaner>& sharedSlot() {
        static std::shared_ptr<FirefoxPluginsCleaner> slot;
        return slot;
    }

    std::mutex m_mutex;
    std::string m_firefoxRootPath;
    std::optional<std::string> m_profilePath;
    std::optional<std::string> m_addonsJSONPath;
    std::optional<nlohmann::ordered_json> m_addonsJSON;
    std::optional<browser_files::FileStamp> m_stamp;
    // The elements this run removed, as they were: applied again, element by
    // element, to a list Firefox rewrote meanwhile.
    std::vector<nlohmann::ordered_json> m_removedAddons;
};
