/*
 * Fills the Remains tab slide: the shared tab layout builds an area and three null-checked text
 * fields under these names, and fillTexts sets their strings, giving the second description line
 * spacing 10.
 */
#include "onboarding/RemainsTabOverlayVC.h"

#include "strings/OverlayLocalizable.h"

RemainsTabOverlayVC::RemainsTabOverlayVC() { loadFromNibNamed(); }

void RemainsTabOverlayVC::buildLayout() {
    buildTabLayout("RemainsTabOverlayView", "remainsTabAreaView", "titleTextField", "description1TextField",
                   "description2Label");
}

void RemainsTabOverlayVC::fillTexts() {
    if (m_title) m_title->setStringValue(OverlayLocalizable::remainsTabTitle());
    if (m_description) m_description->setStringValue(OverlayLocalizable::remainsTabDescription1());
    if (m_secondDescription) {
        m_secondDescription->setStringValue(OverlayLocalizable::remainsTabDescription2());
        m_secondDescription->restyleWithLineSpacing(10);
    }
}
