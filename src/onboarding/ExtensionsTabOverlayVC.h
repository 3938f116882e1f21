/*
 * Gives the Extensions-tab slide's highlight area, title and description fields, which are
 * inherited from CategoryTabOverlayVC, accessors named after the view objects they carry.
 */
#pragma once

#include "onboarding/CategoryTabOverlayVC.h"

// The slide over the Extensions tab.
class ExtensionsTabOverlayVC : public CategoryTabOverlayVC {
public:
    ExtensionsTabOverlayVC();
    std::string nibName() const override { return "ExtensionsTabOverlayVC"; }
    HightlightRectangleOverlayView* extensionsTabAreaView() const { return m_area; }
    SlideTextField* titleTextField() const { return m_title; }
    SlideTextField* descriptionLabel() const { return m_description; }

protected:
    void buildLayout() override;
    void fillTexts() override;
};
