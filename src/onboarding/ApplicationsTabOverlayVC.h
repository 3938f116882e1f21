/*
 * Declares the Applications tab slide, a category tab slide whose accessors expose the inherited
 * area, title and description under the names the layout uses.
 */
#pragma once

#include "onboarding/CategoryTabOverlayVC.h"

// The slide over the Applications tab.
class ApplicationsTabOverlayVC : public CategoryTabOverlayVC {
public:
    ApplicationsTabOverlayVC();
    std::string nibName() const override { return "ApplicationsTabOverlayVC"; }
    HightlightRectangleOverlayView* applicationsTabAreaView() const { return m_area; }
    SlideTextField* titleTextFiled() const { return m_title; }
    SlideTextField* descriptionTextField() const { return m_description; }

protected:
    void buildLayout() override;
    void fillTexts() override;
};
