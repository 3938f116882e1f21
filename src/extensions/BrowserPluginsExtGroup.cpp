/*
 * Adapts the generic extension group to browser extensions: it swaps in its own title and message
 * for the base selection alert, its own setting for suppressing that alert, and the global browser
 * scanner.
 */
#include "extensions/BrowserPluginsExtGroup.h"

#include "extensions/BrowserPluginScanners.h"
#include "settings/UserDefaultsSettings.h"
#include "strings/ExtensionsLocalizable.h"

std::optional<ExtSelectionAlert> BrowserPluginsExtGroup::buildSelectionAlert() const {
    auto alert = GenericExtGroup::buildSelectionAlert();
    // Without a base alert there is nothing to change, and the nullopt is passed on.
    if (!alert) return alert;
    alert->messageText = ExtensionsLocalizable::selectionAlertTitleForBrowserExtensions();
    alert->informativeText = ExtensionsLocalizable::selectionAlertMessageForBrowserExtensions();
    return alert;
}

std::shared_ptr<PreferenceItem<bool>> BrowserPluginsExtGroup::selectionPreferenceItem() const {
    return UserDefaultsSettings::GetInstance().browserExtensionSelectionConfirmIsSuppressed();
}

std::shared_ptr<ExtScanner> BrowserPluginsExtGroup::buildScanner() {
    // The group is handed over as the shared pointer it already is; shared_from_this needs it to
    // be owned by a shared_ptr at this point.
    return GlobalBrowserPluginScanner::initWithGroup(std::static_pointer_cast<GenericExtGroup>(shared_from_this()));
}
