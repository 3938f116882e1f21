#include "settings/ScanLocationManager.h"

#include <algorithm>

#include "foundation/PathsGenerator.h"
#include "foundation/StringUtils.h"
#include "platform/Root.h"
#include "platform/UserDefaults.h"

namespace {

constexpr const char* kApplicationsFolder = "/Applications";
constexpr const char* kStoredLocationsKey = "additionalApplicationScanFolders";

}  // namespace

ScanLocationManager& ScanLocationManager::shared() {
    static ScanLocationManager* instance = new ScanLocationManager;  // lives for the process
    return *instance;
}

void ScanLocationManager::resetForTesting() {
    auto& manager = shared();
    std::lock_guard lock(manager.m_mutex);
    manager.m_cachedUserLocations.reset();
}

const std::string& ScanLocationManager::userApplicationsFolder() const {
    return PathsGenerator::GetInstance().buildUserApplicationsDirectory();
}

std::shared_ptr<const std::vector<std::string>> ScanLocationManager::locations() const {
    std::lock_guard lock(m_mutex);
    if (!m_cachedUserLocations) {
        std::vector<std::string> list;
        // The stored list counts only when every element is a text.
        if (auto stored = platform::UserDefaults::standard().arrayForKey(kStoredLocationsKey)) {
            bool allTexts = std::all_of(stored->begin(), stored->end(),
                                        [](const platform::PlistValue& v) { return v.asString() != nullptr; });
            // A folder that is not an absolute path (a relative one would be
            // taken from the working folder, outside the Mac) is left out.
            if (allTexts)
                for (const auto& value : *stored)
                    if (auto path = platform::logicalPathFromOutside(*value.asString())) list.push_back(std::move(*path));
        }
        if (list.empty()) list = {kApplicationsFolder, userApplicationsFolder()};
        m_cachedUserLocations = std::make_shared<const std::vector<std::string>>(std::move(list));
    }
    return m_cachedUserLocations;
}

std::vector<std::string> ScanLocationManager::getLocations() const { return *locations(); }

bool ScanLocationManager::containsPath(std::string_view path) const {
    auto list = locations();
    return std::any_of(list->begin(), list->end(),
                       [&](const std::string& location) { return isInFolder(path, location); });
}

bool ScanLocationManager::isDefaultPath(std::string_view path) const {
    return path != kApplicationsFolder && path != userApplicationsFolder();
}
