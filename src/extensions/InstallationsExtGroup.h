#pragma once

#include "extensions/ExtGroupWithSpotlightSearch.h"

// The group of installation files (.pkg, .dmg, .ipa). Selecting them asks
// nothing.
class InstallationsExtGroup final : public ExtGroupWithSpotlightSearch {
public:
    using ExtGroupWithSpotlightSearch::ExtGroupWithSpotlightSearch;
    std::optional<ExtSelectionAlert> buildSelectionAlert() const override { return std::nullopt; }

    // The user's Downloads folder, then iTunes' downloads and mobile applications.
    std::vector<std::string> pathsOfFoldersForFastScan() const override;
    std::optional<std::string> spotlightQueryString() const override {
        return "(kMDItemFSName ENDSWITH[c] '.pkg') OR (kMDItemFSName ENDSWITH[c] '.dmg')";
    }
    // ".dmg", ".pkg" or ".ipa" in any case.
    bool isCanBuildItemWithFileNameDuringFastScan(const std::string& name) const override;
    // An existing file outside the system's folders and the user's Library.
    bool isCanBuildItemWithPathDuringSpotlightScan(const std::string& path) const override;
    std::shared_ptr<GenericExtItem> buildItemWithContentPath(const std::string& path) override;
};
