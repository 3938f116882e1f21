#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "extensions/ExtScanner.h"
#include "leftovers/AppsContainer.h"
#include "platform/PropertyList.h"

class DepFileItem;
class GenericExtGroup;

// Safari's legacy extensions: the ".safariextz" archives of the Extensions
// folder that "Extensions.plist" names, with their unpacked cache folders.
// Works on the calling thread and completes before it returns.
class SafariPluginScanner : public ExtScanner {
public:
    using Action = std::function<void(const std::string& archivePath, const std::optional<AppIcon>& icon,
                                      const std::shared_ptr<DepFileItem>& cache,
                                      const std::optional<std::string>& bundleId)>;

    SafariPluginScanner(const std::shared_ptr<GenericExtGroup>& group, const std::shared_ptr<ExtScanner>& parent);
    void startScanWithDelegateWithCompletion(const std::shared_ptr<ExtScannerDelegate>& delegate,
                                             std::function<void()> completion) override;

    void enumerateDirectory(const std::string& folder, const Action& action);
    std::optional<std::string> getBundleIdForSafariExtensionWithName(const std::string& archiveName);

    static std::string extensionsFolderPath();
    static std::string cachesFolderPath();
    // Takes the first entry with the bundle identifier out of
    // "Extensions.plist"; a list that does not read or has no "Installed
    // Extensions" array is left as it is.
    static void removeExtensionWithBundleId(const std::string& bundleId);

private:
    std::weak_ptr<GenericExtGroup> m_group;
    std::weak_ptr<ExtScanner> m_parent;
    std::string m_appsPath;
    std::string m_cachesPath;
    std::optional<std::map<std::string, platform::PlistDict>> m_extensionForName;
};
