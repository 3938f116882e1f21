/*
 * Builds the close question as a ColoredAlert and shows it as a sheet through the shared
 * AlertPresenter. The answer comes back later: the check box state is first written to the user
 * settings, then the presenter's return code is folded into kResponseYes or kResponseNo.
 */
#include "tracking/views/CloseAlertForRemoveFromNotificationWC.h"

#include "promotions/PromoManager.h"
#include "settings/UserDefaultsSettings.h"
#include "strings/DialogsLocalizable.h"
#include "ui-kit/AlertPresenter.h"
#include "ui-kit/ColoredAlert.h"

std::shared_ptr<CloseAlertForRemoveFromNotificationWC> CloseAlertForRemoveFromNotificationWC::create() {
    return std::make_shared<CloseAlertForRemoveFromNotificationWC>();
}

std::shared_ptr<ColoredAlert> CloseAlertForRemoveFromNotificationWC::buildAlert() {
    auto alert = ColoredAlert::ColoredAlertWithMessageTextDefaultButtonAlternateButtonInformativeText(
        DialogsLocalizable::closeAlertForRemoveFromNotificationTitle(),
        DialogsLocalizable::closeAlertForRemoveFromNotificationDefaultButtonTitle(),
        DialogsLocalizable::closeAlertForRemoveFromNotificationAlternateButtonTitle(),
        DialogsLocalizable::closeAlertForRemoveFromNotificationMessageForAppName(PromoManager::getAppName()));
    alert->alertStyle = AlertStyle::informational;
    alert->showsSuppressionButton = true;
    alert->suppressionButtonTitle = DialogsLocalizable::closeAlertForRemoveFromNotificationDoNotShowAgainCheckbox();
    // The alert window takes this identifier as its object name.
    alert->identifier = "CloseAlertForRemoveFromNotificationWC";
    alert->addLayerForContentView();
    return alert;
}

void CloseAlertForRemoveFromNotificationWC::showForWindowCompletionHandler(QWidget* window,
                                                                           std::function<void(int64_t)> handler) {
    auto alert = buildAlert();
    // The lambda keeps the alert alive until it is answered, so its check box state can still be
    // read then.
    AlertPresenter::shared().beginSheetModalForWindow(alert, window, [alert, handler = std::move(handler)](int64_t response) {
        // The check box only stops the question; it never remembers the answer.
        UserDefaultsSettings::GetInstance().setDontShowAlertForRemoveFromNotification(alert->suppressionButtonState);
        // Only the default button, the first one ("Yes"), gives 1; any other return code gives 0.
        if (handler) handler(response == kAlertDefaultReturn ? kResponseYes : kResponseNo);
    });
}
