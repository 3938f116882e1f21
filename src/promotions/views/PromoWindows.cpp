/*
 * Hooks the promotion windows into the manager, the shell and the server communication by handing
 * each a presenter callback, and later undoes that. Each close step clears a callback before
 * releasing the controller that callback would show.
 */
#include "promotions/views/PromoWindows.h"

#include "promotions/PromoManager.h"
#include "promotions/ServerCommunication.h"
#include "promotions/views/SendAnonymousDataWC.h"
#include "promotions/views/SupportDialogWC.h"
#include "promotions/views/NewsDialogWC.h"
#include "promotions/views/PellomarDialogWC.h"
#include "promotions/views/PromoShellServices.h"
#include "shell/ShellServices.h"

void installPromotionWindows() {
    auto& manager = PromoManager::GetInstance();
    manager.setNewsAutoShowPresenter([] { NewsDialogWC::shared().showWindowAutomatically(); });
    manager.setPellomarPresenter([] { PellomarDialogWC::pleaseShowWindow(); });
    ShellServices::shared().promotions = std::make_shared<PromoShellServices>();
    ServerCommunication::shared().setConsentPresenter([] { SendAnonymousDataWC::showIfNeeded(); });
}

void closePromotionWindows() {
    // Nothing shows itself from here on (work still queued may ask).
    auto& manager = PromoManager::GetInstance();
    manager.setNewsAutoShowPresenter({});
    manager.setPellomarPresenter({});
    NewsDialogWC::releaseShared();
    PellomarDialogWC::releaseShared();
    // This presenter is cleared before the release, because showIfNeeded would otherwise create a
    // fresh controller afterwards.
    ServerCommunication::shared().setConsentPresenter({});
    SendAnonymousDataWC::releaseShared();
    SupportDialogWC::releaseShared();
}
