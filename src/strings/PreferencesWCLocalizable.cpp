/*
 * Answers each preferences-window text by looking its key up in one table through StringTable.
 * When the lookup finds nothing, it falls back to the English text written beside the key.
 */
#include "strings/PreferencesWCLocalizable.h"

#include "strings/StringTable.h"

namespace {
// The table name is also the strings file's base name that localizedString looks for in the main
// bundle.
constexpr std::string_view kTable = "PreferencesWCLocalizable";

// No translator note is passed, so every entry here uses localizedString's empty default comment.
std::string text(std::string_view key, std::string_view english) {
    return StringTable::localizedString(kTable, key, english);
}
}  // namespace

std::string PreferencesWCLocalizable::skipListTabTitle() { return text("SkipListTabTitle", "Skip List"); }

std::string PreferencesWCLocalizable::skipListTableTitle() {
    return text("SkipList_tableTitle", "Folders, applications and extensions to skip from scanning:");
}

std::string PreferencesWCLocalizable::skipListTableFooterHint() {
    // Two blanks after the second closing quote, as the hint has always read.
    return text("SkipList_tableFooterHint",
                "Press \u2018+\u2019 to add applications or extensions to the Skip List.\n"
                "Press \u2018-\u2019  to remove selected items from the Skip List.");
}

std::string PreferencesWCLocalizable::skipListTableSectionFoldersTitle() {
    return text("SkipList_tableSectionFoldersTitle", "Folders");
}

std::string PreferencesWCLocalizable::skipListTableSectionApplicationsTitle() {
    return text("SkipList_tableSectionApplicationsTitle", "Applications");
}

std::string PreferencesWCLocalizable::skipListTableSectionRemainsTitle() {
    return text("SkipList_tableSectionRemainsTitle", "Remains");
}

// The key differs from the method's name, and translations are found by key, so renaming the key
// would make every language show the English default.
std::string PreferencesWCLocalizable::skipListAddButtonLabel() { return text("SkipList_openPanelButtonLabel", "Add"); }

std::string PreferencesWCLocalizable::skipListTableRevealInFinderButtonToolTip() {
    return text("SkipList_revealInFinderButtonToolTip", "Reveal in Finder");
}
