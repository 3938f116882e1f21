/*
 * Declares the preferences window's Skip List texts. Each is a static function without state that
 * returns its translation or its English default.
 */
#pragma once

#include <string>

// Texts of the preferences window.
class PreferencesWCLocalizable {
public:
    static std::string skipListTabTitle();
    static std::string skipListTableTitle();
    static std::string skipListTableFooterHint();
    static std::string skipListTableSectionFoldersTitle();
    static std::string skipListTableSectionApplicationsTitle();
    static std::string skipListTableSectionRemainsTitle();
    static std::string skipListAddButtonLabel();
    static std::string skipListTableRevealInFinderButtonToolTip();
};
