#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "leftovers/AppsContainer.h"

// The browser of a browser extension item.
using BrowserPluginExtItemType = uint64_t;
enum : BrowserPluginExtItemType {
    BrowserPluginExtItemTypeSafari = 0,
    BrowserPluginExtItemTypeChrome = 1,
    BrowserPluginExtItemTypeFirefox = 2,
    BrowserPluginExtItemTypeOpera = 3,
};

// One web browser: its name as the running application reports it, its
// section title, icons and whether it is installed.
class BrowserInfo {
public:
    BrowserInfo(BrowserPluginExtItemType type, std::string name, std::string groupName, std::string iconName,
                std::vector<std::string> bundleIds);

    BrowserPluginExtItemType type() const { return m_type; }
    const std::string& name() const { return m_name; }
    const std::string& groupName() const { return m_groupName; }
    const std::vector<std::string>& bundleIds() const { return m_bundleIds; }
    bool installed() const { return m_installed; }
    void setInstalled(bool installed) { m_installed = installed; }
    // The browser's image while it is installed, else the removed-browser image.
    AppIcon icon() const { return m_installed ? m_defaultIcon : m_removedIcon; }
    const AppIcon& defaultIcon() const { return m_defaultIcon; }
    const AppIcon& removedIcon() const { return m_removedIcon; }
    // Installed when an application answers to one of the bundle identifiers.
    void checkIsInstalled();

private:
    BrowserPluginExtItemType m_type;
    std::string m_name;
    std::string m_groupName;
    std::vector<std::string> m_bundleIds;
    std::atomic<bool> m_installed{true};
    AppIcon m_defaultIcon;
    AppIcon m_removedIcon;
};

// The four browsers, created on first use and kept for the run (never
// destroyed).
class BrowsersInfo {
public:
    static BrowsersInfo& shared();
    void checkIsBrowsersInstalled();
    // Nothing for a type that is not one of the four.
    std::shared_ptr<BrowserInfo> infoForType(uint64_t type) const;

private:
    BrowsersInfo();
    std::map<uint64_t, std::shared_ptr<BrowserInfo>> m_infoByType;
};
