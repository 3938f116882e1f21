/*
 * Builds the Applications tab slide through the category tab's shared layout from the names of its
 * view, highlight area and two text fields, then fills those fields with localized texts.
 */
#include "onboarding/ApplicationsTabOverlayVC.h"

#include "strings/OverlayLocalizable.h"

ApplicationsTabOverlayVC::ApplicationsTabOverlayVC() { loadFromNibNamed(); }

void ApplicationsTabOverlayVC::buildLayout() {
    buildTabLayout("ApplicationsTabOverlayView", "applicationsTabAreaView", "titleTextFiled", "descriptionTextField",
                   nullptr);
}

void ApplicationsTabOverlayVC::fillTexts() {
    if (m_title) m_title->setStringValue(OverlayLocalizable::applicationsTabTitle());
    if (m_description) m_description->setStringValue(OverlayLocalizable::applicationsTabDescription());
}
