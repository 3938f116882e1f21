#include "strings/AppModelLocalizable.h"

#include <array>

#include "strings/StringTable.h"

namespace {

constexpr std::string_view kTable = "AppModelLocalizable";
// The value a composed key answers when the table has no text for it.
constexpr std::string_view kMissing = "???";

// One group's key suffix and the English text used when the table has none.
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

// By extension group type 0 to 7, with the groups' built-in English names;
// type 8 ("none") has no key.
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

const GroupText* dependencyGroup(int32_t type) {
    // Negative types and types of 18 or more give null; the cast comes only after the sign check.
    if (type < 0 || static_cast<size_t>(type) >= kDependencyGroups.size()) return nullptr;
    return &kDependencyGroups[static_cast<size_t>(type)];
}

const GroupText* extensionGroup(uint64_t type) {
    // The type is unsigned, so only the upper bound is checked: 8 and above give null.
    return type < kExtensionGroups.size() ? &kExtensionGroups[type] : nullptr;
}

}  // namespace

std::string AppModelLocalizable::localizedDependenciesGroupNameForType(int32_t type) {
    const GroupText* group = dependencyGroup(type);
    if (!group) return std::string(kUnknownDependencyGroupName);
    return composedText("DepGroupName_", group->suffix, group->englishName);
}

std::string AppModelLocalizable::localizedDependenciesGroupDescriptionForType(int32_t type) {
    const GroupText* group = dependencyGroup(type);
    // Out-of-range types and missing texts both give the empty text.
    return group ? composedText("DepGroupDescription_", group->suffix, {}) : std::string();
}

std::string AppModelLocalizable::extensionsGroupNameForType(uint64_t type) {
    const GroupText* group = extensionGroup(type);
    if (!group) return std::string(kDefaultExtensionGroupName);
    return composedText("ExtGroupName_", group->suffix, group->englishName);
}

std::string AppModelLocalizable::extensionsGroupDescriptionForTypeWithAppName(uint64_t type,
                                                                             std::string_view appName) {
    const GroupText* group = extensionGroup(type);
    // Out-of-range types give "Extensions" for the description too, without filling in a name.
    if (!group) return std::string(kDefaultExtensionGroupName);
    const std::string text = composedText("ExtGroupDescription_", group->suffix, group->englishName);
    // A translation that places anything but the one name is not used.
    const std::vector<StringTable::ArgumentKind> kinds{StringTable::ArgumentKind::text};
    // If the translation's placeholders do not fit a single text argument, the English name
    // becomes the format instead.
    const std::string format = StringTable::placeholdersFit(text, kinds) ? text : std::string(group->englishName);
    return StringTable::format(format, {std::string(appName)});
}

std::string AppModelLocalizable::noItemsForType(uint64_t type) {
    const GroupText* group = extensionGroup(type);
    return group ? composedText("ExtGroupNoItems_", group->suffix, {}) : std::string();
}

// Fixed tab numbers: 0 applications, 1 remains, 2 extensions; anything else is empty.
std::string AppModelLocalizable::tabNameForType(int64_t type) {
    switch (type) {
        case 0: return applicationsTabName();
        case 1: return remainsTabName();
        case 2: return extensionsTabName();
        default: return {};
    }
}

// Same numbering as tabNameForType.
std::string AppModelLocalizable::tabToolTipForType(int64_t type) {
    switch (type) {
        case 0: return applicationsTabToolTip();
        case 1: return remainsTabToolTip();
        case 2: return extensionsTabToolTip();
        default: return {};
    }
}
