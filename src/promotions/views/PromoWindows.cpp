#include "promotions/views/PromoWindows.h"

#include "promotions/PromoManager.h"
#include "promotions/views/NewsDialogWC.h"
#include "promotions/views/PellomarDialogWC.h"
#include "promotions/views/PromoShellServices.h"
#include "shell/ShellServices.h"

void installPromotionWindows() {
    auto& manager = PromoManager::GetInstance();
    manager.setNewsAutoShowPresenter([] { NewsDialogWC::shared().showWindowAutomatically(); });
    manager.setPellomarPresenter([] { PellomarDialogWC::pleaseShowWindow(); });
    ShellServices::shared().promotions = std::make_shared<PromoShellServices>();
}

void closePromotionWindows() {
    // Nothing shows itself from here on (work still queued may ask).
    auto& manager = PromoManager::GetInstance();
    manager.setNewsAutoShowPresenter({});
    manager.setPellomarPresenter({});
    NewsDialogWC::releaseShared();
    PellomarDialogWC::releaseShared();
}
