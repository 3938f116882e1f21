#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "extensions/ExtScanner.h"

class DepFileItem;
class GenericExtGroup;

// One add-on of the first Firefox profile's "addons.json".
struct FirefoxAddonRecord {
    std::string packagePath;
    std::optional<std::string> name;
    std::string extensionId;
    std::optional<std::string> version;
    // A local icon file inside the profile folder, or a copy of the icon
    // inside the add-on's package; no other icon is used.
    std::optional<std::string> iconPath;
    // The package and the data folder, each only when it exists inside the profile.
    std::shared_ptr<DepFileItem> package;
    std::shared_ptr<DepFileItem> dataFolder;
};
using FirefoxAddonAction = std::function<void(const FirefoxAddonRecord&)>;

// The Firefox folder under the user's Application Support.
std::string firefoxFolderPath();
// The named add-ons of the first profile, in the list's order.
void parseExtensionsInFolder(const std::string& firefoxFolder, const FirefoxAddonAction& action);

// Firefox's add-ons: works on the calling thread and completes before it returns.
class FirefoxPluginScanner : public ExtScanner {
public:
    FirefoxPluginScanner(const std::shared_ptr<GenericExtGroup>& group, const std::shared_ptr<ExtScanner>& parent);
    void startScanWithDelegateWithCompletion(const std::shared_ptr<ExtScannerDelegate>& delegate,
                                             std::function<void()> completion) override;

private:
    std::weak_ptr<GenericExtGroup> m_group;
    std::weak_ptr<ExtScanner> m_parent;
    std::string m_appsPath;
};
