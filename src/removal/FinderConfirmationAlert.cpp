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
                     {.title = DialogsLocalizable::finderAlertCancelButtonTitle(),
                      .returnCode = platform::kAlertFirstButtonReturn + 1,
                      .isCancel = true}};
    if (settings.wasConfirmationFinderAlertShown())
        alert.suppressionTitle = DialogsLocalizable::closeAlertForRemoveFromNotificationDoNotShowAgainCheckbox();
    // The alert has two buttons, so this answer only ever means that the
    // sheet could not be shown: the user then saw nothing and confirmed nothing.
    constexpr int64_t kNotShown = platform::kAlertFirstButtonReturn + 2;
    platform::showAlertSheet(window, alert, platform::AlertResponse{kNotShown, false},
                             [completion](platform::AlertResponse response) {
                                 auto& settings = UserDefaultsSettings::GetInstance();
                                 // Only a question the user saw counts as shown, so the
                                 // suppression box first comes with the second one seen.
                                 if (response.returnCode != kNotShown) settings.setWasConfirmationFinderAlertShown(true);
                                 bool confirmed = response.returnCode == platform::kAlertFirstButtonReturn;
                                 // The user's "don't ask again" holds whichever button ended the alert.
                                 if (response.suppressionChecked) settings.setDontShowConfirmationFinderAlert(true);
                                 if (completion) completion(confirmed);
                             });
}
