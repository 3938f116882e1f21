#pragma once

#include "shell/ShellServices.h"

// The promotions as the toolbar and the bottom bar ask for them: the news
// state and popup, the product catalogue and the advertisement strip.
class PromoShellServices : public PromotionServices {
public:
    bool isHasFreshNews() const override;
    bool isNeedShowAdvertisement() const override;
    // The shell's anchor counts from the top; the news window's from the bottom.
    void showNewsAtPosition(QPoint screenPosition, QPointF anchor) override;
    void showSupportDialog() override;
    void showProductCatalogue() override;
    QWidget* createAdvertisementView() override;
};
