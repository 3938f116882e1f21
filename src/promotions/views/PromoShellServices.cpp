#include "promotions/views/PromoShellServices.h"

#include "promotions/PromoManager.h"
#include "promotions/views/DependenciesWebAdsViewController.h"
#include "promotions/views/NewsDialogWC.h"
#include "promotions/views/PellomarDialogWC.h"
#include "promotions/views/SupportDialogWC.h"

bool PromoShellServices::isHasFreshNews() const { return PromoManager::GetInstance().isHasFreshNews(); }

bool PromoShellServices::isNeedShowAdvertisement() const {
    return PromoManager::GetInstance().isNeedShowAdvertisement();
}

void PromoShellServices::showNewsAtPosition(QPoint screenPosition, QPointF anchor) {
    NewsDialogWC::shared().showAtPosition(QPointF(screenPosition), QPointF(anchor.x(), 1.0 - anchor.y()));
}

void PromoShellServices::showSupportDialog() { SupportDialogWC::pleaseShowWindow(); }

void PromoShellServices::showProductCatalogue() { PellomarDialogWC::pleaseShowWindow(); }

QWidget* PromoShellServices::createAdvertisementView() { return new DependenciesWebAdsViewController(); }
