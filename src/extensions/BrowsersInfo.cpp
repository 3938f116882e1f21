/*
 * Keeps a fixed table of the four browsers, each with a display name, a localized section title,
 * icon resources and one bundle identifier. The installed flag starts true and is recomputed by
 * checkIsBrowsersInstalled on a background queue while icon() reads it elsewhere, which is why the
 * flag is atomic.
 */
#include "extensions/BrowsersInfo.h"

#include "platform/LaunchServices.h"
#include "strings/ExtensionsLocalizable.h"

// The removed-browser image is the same resource for every browser; only the default icon differs.
BrowserInfo::BrowserInfo(BrowserPluginExtItemType type, std::string name, std::string groupName, std::string iconName,
                         std::vector<std::string> bundleIds)
    : m_type(type),
      m_name(std::move(name)),
      m_groupName(std::move(groupName)),
      m_bundleIds(std::move(bundleIds)),
      m_defaultIcon{AppIcon::Kind::ImageResource, std::move(iconName)},
      m_removedIcon{AppIcon::Kind::ImageResource, "removed_browser_icon"} {}

// Installed if any bundle identifier resolves to at least one application; an empty identifier
// list gives false. The flag is stored once, after all lookups.
void BrowserInfo::checkIsInstalled() {
    bool found = false;
    for (const auto& bundleId : m_bundleIds)
        if (!platform::applicationURLsForBundleIdentifier(bundleId).empty()) found = true;
    m_installed = found;
}

BrowsersInfo& BrowsersInfo::shared() {
    // Never destroyed: the "installed" check runs on a background queue that
    // nothing waits for, and may still read it while the program ends.
    static auto* instance = new BrowsersInfo;
    return *instance;
}

BrowsersInfo::BrowsersInfo() {
    // Entries are keyed by type, which is what infoForType looks up; adding a type a second time
    // would replace the earlier entry.
    auto add = [this](BrowserPluginExtItemType type, std::string name, std::string title, std::string icon,
                      std::string bundleId) {
        m_infoByType[type] = std::make_shared<BrowserInfo>(type, std::move(name), std::move(title), std::move(icon),
                                                           std::vector<std::string>{std::move(bundleId)});
    };
    add(BrowserPluginExtItemTypeSafari, "Safari", ExtensionsLocalizable::sectionBrowserExtensionsSafari(), "safari_icon",
        "com.apple.Safari");
    add(BrowserPluginExtItemTypeChrome, "Google Chrome", ExtensionsLocalizable::sectionBrowserExtensionsGoogleChrome(),
        "chrome_icon", "com.google.Chrome");
    add(BrowserPluginExtItemTypeFirefox, "Firefox", ExtensionsLocalizable::sectionBrowserExtensionsFirefox(),
        "firefox_icon", "org.mozilla.firefox");
    add(BrowserPluginExtItemTypeOpera, "Opera", ExtensionsLocalizable::sectionBrowserExtensionsOpera(), "opera_icon",
        "com.operasoftware.Opera");
}

void BrowsersInfo::checkIsBrowsersInstalled() {
    // The map is filled only in the constructor; this loop changes nothing but each entry's atomic
    // flag.
    for (auto& [type, info] : m_infoByType) info->checkIsInstalled();
}

// A type outside the table, such as 7, gives nullptr, so callers must check the result.
std::shared_ptr<BrowserInfo> BrowsersInfo::infoForType(uint64_t type) const {
    auto it = m_infoByType.find(type);
    return it == m_infoByType.end() ? nullptr : it->second;
}
