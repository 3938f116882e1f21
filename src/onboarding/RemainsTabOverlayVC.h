/*
 * Declares the Remains tab slide. It reuses CategoryTabOverlayVC's tab layout and exposes the
 * inherited area and text fields under the accessor names its nib uses.
 */
#pragma once

#include "onboarding/CategoryTabOverlayVC.h"

// The slide over the Remains tab.
class RemainsTabOverlayVC : public CategoryTabOverlayVC {
public:
    RemainsTabOverlayVC();
    std::string nibName() const override { return "RemainsTabOverlayVC"; }
    HightlightRectangleOverlayView* remainsTabAreaView() const { return m_area; }
    SlideTextField* titleTextField() const { return m_title; }
    SlideTextField* description1TextField() const { return m_description; }
    SlideTextField* description2Label() const { return m_secondDescription; }

protected:
    void buildLayout() override;
    void fillTexts() override;
};
