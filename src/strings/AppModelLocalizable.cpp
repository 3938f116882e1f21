#include "strings/AppModelLocalizable.h"

#include <array>
#include <string_view>

#include "strings/StringTable.h"

namespace {

constexpr std::string_view kTable = "AppModelLocalizable";
// The value a composed key answers when the table has no text for it.
constexpr std::string_view kMissing = "???";

struct GroupText {
    std::string_view suffix;
    std::string_view englishName;
};

// By found-file group type; the English names are the groups' registered names.
constexpr std::array<GroupText, 18> kDependencyGroups{{
    {"Binaries", "Executables"},
    {"PrefPanes", "Preference Panes"},
    {"KernelExtensions", "Kernel Extensions"},
    {"AppSupport", "Application Support"},
    {"Plugins", "Plugins"},
    {"Shared", "Shared"},
    {"Library", "Library"},
    {"Growl", "Growl"},
    {"Caches", "Caches"},
    {"Containers", "Containers"},
    {"Preferences", "Preferences"},
    {"Logs", "Logs"},
    {"Cookies", "Cookies"},
    {"CrashReports", "Crash Reports"},
    {"LoginItems", "Login Items"},
    {"DockIcon", "Dock Icon"},
    {"DesktopAlias", "Aliases"},
    {"BrokenAlias", "Broken Alias"},
}};
constexpr std::string_view kUnknownDependencyGroupName = "Group not defined";

// By extension group type 0 to 7; type 8 ("none") has no key.
constexpr std::array<GroupText, 8> kExtensionGroups{{
    {"LaunchAgents", "Launch Agents"},
    {"LoginItems", "Login Items"},
    {"InternetPlugins", "Internet Plugins"},
    {"Widgets", "Widgets"},
    {"ScreenSavers", "Screen Savers"},
    {"WebBrowserExtensions", "Web Browser Extensions"},
    {"PreferencePanes", "Preference Panes"},
    {"Installations", "Installations"},
}};
constexpr std::string_view kDefaultExtensionGroupName = "Extensions";

std::string composedText(std::string_view prefix, std::string_view suffix, std::string_view fallback) {
    std::string key(prefix);
    key += suffix;
    std::string text = StringTable::localizedString(kTable, key, kMissing);
    if (text == kMissing) return std::string(fallback);
    return text;
}

}  // namespace

std::string AppModelLocalizable::localizedDependenciesGroupNameForType(int32_t type) {
    if (type < 0 || static_cast<size_t>(type) >= kDependencyGroups.size())
        return std::string(kUnknownDependencyGroupName);
    const GroupText& group = kDependencyGroups[static_cast<size_t>(type)];
    return composedText("DepGroupName_", group.suffix, group.englishName);
}

std::string AppModelLocalizable::extensionsGroupNameForType(uint64_t type) {
    if (type >= kExtensionGroups.size()) return std::string(kDefaultExtensionGroupName);
    const GroupText& group = kExtensionGroups[type];
    return composedText("ExtGroupName_", group.suffix, group.englishName);
}

std::string AppModelLocalizable::supportedFileTypesGroupName() {
    return StringTable::localizedString(kTable, "DepGroupName_SupportedFileTypes", "Supported Document Types",
                                        "Supported Document Types Group Name");
}
