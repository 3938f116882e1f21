#include "promotions/views/PromoWindows.h"

#include "promotions/PromoManager.h"
#include "promotions/views/NewsDialogWC.h"
#include "promotions/views/PellomarDialogWC.h"

void installPromotionWindows() {
    auto& manager = PromoManager::GetInstance();
    manager.setNewsAutoShowPresenter([] { NewsDialogWC::shared().showWindowAutomatically(); });
    manager.setPellomarPresenter([] { PellomarDialogWC::pleaseShowWindow(); });
}
