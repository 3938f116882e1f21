#include "removal/FinderConfirmationAlert.h"

#include "settings/UserDefaultsSettings.h"
#include "strings/DialogsLocalizable.h"

void showConfirmationFinderAlertUsingWindowAboutApplications(const platform::WindowHandle& window,
                                                             bool aboutApplications,
                                                             std::function<void(bool)> completion) {
    auto& settings = UserDefaultsSettings::GetInstance();
    if (window.expired() || settings.dontShowConfirmationFinderAlert()) {
        if (completion) completion(true);
        return;
    }
    platform::Alert alert;
    alert.messageText = aboutApplications ? DialogsLocalizable::finderAlertAboutApplicationsTitle()
                                          : DialogsLocalizable::finderAlertAboutItemsTitle();
    alert.informativeText = aboutApplications ? DialogsLocalizable::finderAlertAboutApplicationsText()
                                              : DialogsLocalizable::finderAlertAboutItemsText();
    alert.buttons = {{DialogsLocalizable::finderAlertConfirmButtonTitle(), platform::kAlertFirstButtonReturn},
                     {DialogsLocalizable::finderAlertCancelButtonTitle(), platform::kAlertFirstButtonReturn + 1}};
    if (settings.wasConfirmationFinderAlertShown()) alert.suppressionTitle = DialogsLocalizable::closeAlertForRemoveFromNotificationDoNotShowAgainCheckbox();
    settings.setWasConfirmationFinderAlertShown(true);
    // A sheet that cannot be shown asks nothing: the user confirmed nothing.
    platform::showAlertSheet(window, alert, platform::AlertResponse{platform::kAlertFirstButtonReturn + 1, false},
                             [completion](platform::AlertResponse response) {
                                 bool confirmed = response.returnCode == platform::kAlertFirstButtonReturn;
                                 // The user's "don't ask again" holds whichever button ended the alert.
                                 if (response.suppressionChecked)
                                     UserDefaultsSettings::GetInstance().setDontShowConfirmationFinderAlert(true);
                                 if (completion) completion(confirmed);
                             });
}
