/*
 * Chooses among the review panel's title entries from four item counts, and maps the
 * remove-from-notification state to its title. It also turns byte counts into size texts for the
 * cleaned labels.
 */
#include "strings/SelectedFilesLocalizable.h"

#include "foundation/StringUtils.h"

std::string SelectedFilesLocalizable::
    dialogTitleWithAppsCountForUninstallingAppsCountForCleanupExtensionsCountRemainsCountFirstAppNameForUninstallFirstAppNameForCleanup(
        int64_t u, int64_t c, int64_t e, int64_t r, std::optional<std::string_view> firstAppNameForUninstall,
        std::optional<std::string_view> firstAppNameForCleanup) {
    // With non-negative counts, a total equal to one count means the others are zero, so 3,0,0,0
    // gives the three-applications uninstall title. All zeros match here first and give the
    // uninstall title for 0.
    const int64_t total = u + c + e + r;
    if (total == u) {
        if (u == 1 && firstAppNameForUninstall) return titleAppNameUninstalling(*firstAppNameForUninstall);
        return titleAppsUninstalling(u);
    }
    if (total == c) {
        if (c == 1 && firstAppNameForCleanup) return titleAppNameCleanup(*firstAppNameForCleanup);
        return titleAppsCleanup(c);
    }
    if (total == e) return titleExtensionsCleanup(e);
    if (total == r) return titleRemainsCleanup(r);
    // Uninstalls lead a mixed title. With 2,0,1,4, others is 5, which matches no single kind, so
    // the items form gets 2 and 5.
    if (u > 0) {
        const int64_t others = total - u;
        if (others == c) return titleAppsUninstallingAndAppsCleanup(u, c);
        if (others == e) return titleAppsUninstallingAndExtensionsCleanup(u, e);
        if (others == r) return titleAppsUninstallingAndRemainsCleanup(u, r);
        return titleAppsUninstallingAndItemsCleanup(u, others);
    }
    // Without uninstalls, a pair of kinds gets its own title. Three kinds, such as 0,1,1,1, fall
    // through to the items form with 3.
    if (c > 0) {
        if (total - c == e) return titleAppsAndExtensionsCleanup(c, e);
        if (total - c == r) return titleAppsAndRemainsCleanup(c, r);
    } else if (e > 0 && total - e == r) {
        return titleExtensionsAndRemainsCleanup(e, r);
    }
    return titleItemsCleanup(total);
}

std::string SelectedFilesLocalizable::dialogTitleForRemoveFromNotificationWithCountState(
    int64_t count, RemoveFromNotificationDialogState state) {
    switch (state) {
        case RemoveFromNotificationDialogState::fullyRemovedAtStart:
            return titleRemoveFromNotificationFullyRemovedAtStart();
        case RemoveFromNotificationDialogState::successfullyRemoved:
            return titleRemoveFromNotificationSuccessfullyRemoved(count);
        case RemoveFromNotificationDialogState::other:
            break;
    }
    // The other state, and any value outside the enum, gets the normal title with the count.
    return titleRemoveFromNotificationNormal(count);
}

std::string SelectedFilesLocalizable::cleanedLabelTextForBytes(uint64_t bytes) {
    return cleanedLabelText(convertToStringFromFileSize(bytes));
}

std::string SelectedFilesLocalizable::cleaningResultTextForBytes(uint64_t bytes) {
    return cleaningResultText(convertToStringFromFileSize(bytes));
}
