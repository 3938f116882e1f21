#include "promotions/views/PromoShellServices.h"

#include "promotions/PromoManager.h"
#include "promotions/views/DependenciesWebAdsViewController.h"
#include "promotions/views/NewsDialogWC.h"
#include "promotions/views/PellomarDialogWC.h"
#include "promotions/views/SupportDialogWC.h"
#include "ui-kit/ProgramWindows.h"

bool PromoShellServices::isHasFreshNews() const { return PromoManager::GetInstance().isHasFreshNews(); }

bool PromoShellServices::isNeedShowAdvertisement() const {
    return PromoManager::GetInstance().isNeedShowAdvertisement();
}

void PromoShellServices::showNewsAtPosition(QPoint screenPosition, QPointF anchor) {
    auto& news = NewsDialogWC::shared();
    const bool shown = news.isVisible();
    news.showAtPosition(QPointF(screenPosition), QPointF(anchor.x(), 1.0 - anchor.y()));
    // Asked for while it shows: no second fade, no second marking as read,
    // yet the user gets the window he asked for, in front with the focus.
    if (shown) bringWindowForward(news.window());
}

void PromoShellServices::showSupportDialog() { SupportDialogWC::pleaseShowWindow(); }

void PromoShellServices::showProductCatalogue() { PellomarDialogWC::pleaseShowWindow(); }

QWidget* PromoShellServices::createAdvertisementView() { return new DependenciesWebAdsViewController(); }
