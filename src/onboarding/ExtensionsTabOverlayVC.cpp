/*
 * One of the category-tab slides: the inherited buildTabLayout receives the object names of the
 * view, the highlight area, the title and the description, with null for the last one, and
 * fillTexts fills both fields with localized text.
 */
#include "onboarding/ExtensionsTabOverlayVC.h"

#include "strings/OverlayLocalizable.h"

ExtensionsTabOverlayVC::ExtensionsTabOverlayVC() { loadFromNibNamed(); }

void ExtensionsTabOverlayVC::buildLayout() {
    buildTabLayout("ExtensionsTabOverlayView", "extensionsTabAreaView", "titleTextField", "descriptionLabel", nullptr);
}

void ExtensionsTabOverlayVC::fillTexts() {
    if (m_title) m_title->setStringValue(OverlayLocalizable::extensionsTabTitle());
    if (m_description) {
        m_description->setStringValue(OverlayLocalizable::extensionsTabDescription());
        m_description->restyleWithLineSpacing(10);
    }
}
