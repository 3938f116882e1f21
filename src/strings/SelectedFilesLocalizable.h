#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "strings/SelectedFilesLocalizableEntries.h"

// Texts of the removal review panel, its results and the remove-from-
// notification window.
class SelectedFilesLocalizable : public SelectedFilesLocalizableEntries {
public:
    enum class RemoveFromNotificationDialogState { fullyRemovedAtStart = 0, successfullyRemoved = 1, other = 2 };

    // The review list's title for the numbers of applications to uninstall
    // and to clean up, extensions and remains, naming the one application
    // when it is the only item and its name is known.
    static std::string dialogTitleWithAppsCountForUninstallingAppsCountForCleanupExtensionsCountRemainsCountFirstAppNameForUninstallFirstAppNameForCleanup(
        int64_t appsForUninstall, int64_t appsForCleanup, int64_t extensions, int64_t remains,
        std::optional<std::string_view> firstAppNameForUninstall,
        std::optional<std::string_view> firstAppNameForCleanup);
    // The remove-from-notification window's title; the count is ignored when
    // everything was already gone.
    static std::string dialogTitleForRemoveFromNotificationWithCountState(int64_t count,
                                                                          RemoveFromNotificationDialogState state);
    // The cleaned-size labels, with the byte count written as a size text.
    static std::string cleanedLabelTextForBytes(uint64_t bytes);
    static std::string cleaningResultTextForBytes(uint64_t bytes);
};
