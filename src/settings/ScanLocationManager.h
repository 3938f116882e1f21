#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// The folders searched for applications: the list stored under
// "additionalApplicationScanFolders" (an array of texts), or "/Applications"
// and the user's Applications folder when nothing usable is stored. Read on
// the main thread and on the scan queues alike; a reader always sees a whole
// list.
class ScanLocationManager {
public:
    static ScanLocationManager& shared();
    // Reads the stored list again on next use (tests).
    static void resetForTesting();

    std::vector<std::string> getLocations() const;
    // True when the path lies strictly inside one of the locations.
    bool containsPath(std::string_view path) const;
    // Note the sense: NO for "/Applications" and the user's Applications
    // folder, YES for every other path.
    bool isDefaultPath(std::string_view path) const;

private:
    ScanLocationManager() = default;
    std::shared_ptr<const std::vector<std::string>> locations() const;
    const std::string& userApplicationsFolder() const;

    mutable std::mutex m_mutex;
    mutable std::shared_ptr<const std::vector<std::string>> m_cachedUserLocations;
};
