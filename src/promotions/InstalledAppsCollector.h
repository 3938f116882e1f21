#pragma once

#include <optional>
#include <set>
#include <string>

#include "foundation/JSONDataCollector.h"
#include "promotions/InstalledAppCollectedInfo.h"

// The applications already reported: one identity text each (the compact
// JSON array of bundle identifier, name and version, "?" for a missing one),
// kept in "storage.plist" of the data folder's "InstalledApps" folder.
class InstalledAppsStorage {
public:
    // Loads the file at the location; an unreadable, foreign or other-version
    // file counts as empty. Without a location nothing is read or written.
    explicit InstalledAppsStorage(std::optional<std::string> location);
    // The file of the program's data folder (the folder is made).
    static std::optional<std::string> defaultLocation();

    static std::optional<std::string> identityOf(const InstalledAppCollectedInfo& info);
    // Adds the identity; true when it was not there yet.
    bool add(const std::string& identity);
    // Writes the set when it changed (a failed write is ignored).
    void save();

    const std::optional<std::string>& location() const { return m_location; }
    const std::set<std::string>& content() const { return m_content; }
    bool hasChanges() const { return m_hasChanges; }

private:
    std::optional<std::string> m_location;
    std::set<std::string> m_content;
    bool m_hasChanges = false;
};

// The installed applications not reported before, for one report: the
// document {"uid": client identifier, "apps": [records]}.
class InstalledAppsCollector {
public:
    struct JSON {
        static constexpr const char* uid = "uid";
        static constexpr const char* apps = "apps";
        static constexpr const char* bundleId = "bundleId";
        static constexpr const char* name = "name";
        static constexpr const char* version = "version";
    };

    explicit InstalledAppsCollector(std::optional<std::string> storageLocation = InstalledAppsStorage::defaultLocation());

    // A record whose application was reported before (same identity) is
    // dropped; a new one is remembered as reported and collected.
    void addData(const std::optional<InstalledAppCollectedInfo>& info);
    bool hasData() const { return m_collector.hasData(); }
    void clearData() { m_collector.clearData(); }
    // Saves the store first, so the applications count as reported from now
    // on, then builds the document (nothing when no record was collected).
    std::optional<std::string> buildJSON();

    const InstalledAppsStorage& storage() const { return m_storage; }

private:
    JSONDataCollector<InstalledAppCollectedInfo> m_collector;
    InstalledAppsStorage m_storage;
};
