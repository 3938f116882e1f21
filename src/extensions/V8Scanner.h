#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "leftovers/AppsContainer.h"

class DepFileItem;

// One extension (or Chrome application) found in a Chromium-family profile.
struct V8ScanResultExtras {
    std::string name = "Broken Extension";
    std::optional<AppIcon> icon;
    std::vector<std::shared_ptr<DepFileItem>> dependencies;
    std::optional<std::string> extensionId;
    std::string executablePath;
    std::optional<std::string> version;
    std::optional<std::string> chromeProfileName;
};

// Google Chrome's folders and profiles.
class ChromeExtensionsUtils {
public:
    static std::string chromeAppSupportFolderPath();
    // The folder of Chrome's application shims.
    static std::string chromeAppsFolderPath();
    // The keys of "profile" -> "info_cache" of "Local State" that are single
    // path components naming a folder inside the Chrome data folder; empty
    // when the file is missing or unreadable.
    static std::vector<std::string> getProfiles();
    static std::string folderForProfile(const std::string& profileName);
};

// Reads one Chromium-family profile: the extensions in its "Extensions"
// folder and, for Chrome, the application shims of the profile. Every path
// that a record names lies inside `rootPath` (after links are resolved);
// whatever fails a check gives no record. One thread at a time.
class V8Scanner {
public:
    using Action = std::function<void(const V8ScanResultExtras&)>;

    V8Scanner(std::string cachesPath, std::optional<std::string> applicationsPath, std::string extensionsPath,
              std::string rootPath);
    static std::shared_ptr<V8Scanner> initWithCachesPathApplicationsPathAndExtensionsPath(
        std::string cachesPath, std::optional<std::string> applicationsPath, std::string extensionsPath,
        std::string rootPath) {
        return std::make_shared<V8Scanner>(std::move(cachesPath), std::move(applicationsPath),
                                           std::move(extensionsPath), std::move(rootPath));
    }

    const std::optional<std::string>& chromeProfileName() const { return m_chromeProfileName; }
    void setChromeProfileName(std::optional<std::string> name) { m_chromeProfileName = std::move(name); }
    const std::string& cachesPath() const { return m_cachesPath; }

    void scanWithActionOnFoundItem(const Action& action);

    void enumerateAppDirectory(const std::string& folder, const Action& action);
    void enumerateExtensionDirectory(const std::string& folder, const Action& action);
    void findCachesOfAppAtPath(const std::string& shimPath, const std::string& extensionId, const Action& action);
    void findCachesOfTheExtensionAtPath(const std::string& path, const std::string& extensionId, const Action& action);
    // The extension's version folder: the first entry of Extensions/<id>
    // other than ".DS_Store", when it lies inside the root.
    std::optional<std::string> getExtensionsPathWithExtensionID(const std::string& extensionId) const;
    std::vector<std::shared_ptr<DepFileItem>> addDependenciesOfExtensionWithID(const std::string& extensionId) const;
    // The manifest's icon: the first key above 100 in the manifest's order,
    // else the largest; only a file inside the version folder.
    static std::optional<AppIcon> getIconFromItems(const nlohmann::ordered_json& manifest, const std::string& versionPath);
    // The manifest's name, "__MSG_key__" looked up in the default locale (key
    // as written, then in lower case); "Broken Extension" otherwise.
    static std::string getNameForItems(const nlohmann::ordered_json& manifest, const std::string& versionPath);

private:
    std::string m_cachesPath;
    std::optional<std::string> m_applicationsPath;
    std::string m_extensionsPath;
    std::string m_rootPath;
    std::set<std::string> m_appsIds;
    std::optional<std::string> m_chromeProfileName;
};
