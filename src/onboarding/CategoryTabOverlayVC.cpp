#include "onboarding/CategoryTabOverlayVC.h"

#include <algorithm>

#include "onboarding/SlideLayout.h"
#include "strings/OverlayLocalizable.h"

using namespace slide_layout;

void CategoryTabOverlayVC::buildTabLayout(const char* viewName, const char* areaName, const char* titleName,
                                          const char* descriptionName, const char* secondDescriptionName) {
    auto* view = new BrisqoBaseOverlayView;
    view->setObjectName(QString::fromLatin1(viewName));
    setOverlayView(view);
    m_area = new HightlightRectangleOverlayView(view);
    m_area->setObjectName(QString::fromLatin1(areaName));
    m_area->setLayoutFrame(kInitialAreaFrame, FrameSettableOverlayView::PinAll);
    m_arrow = new ArrowUpView(view);
    m_arrow->setObjectName(QStringLiteral("arrow"));
    m_title = new SlideTextField(view, titleName, titleFont());
    m_description = new SlideTextField(view, descriptionName, textFont());
    if (secondDescriptionName) m_secondDescription = new SlideTextField(view, secondDescriptionName, textFont());
    view->setLayoutHook([this] { layoutTexts(); });
}

void CategoryTabOverlayVC::_resetOverlayKeyFrames() {
    BrisqoBaseOverlayVC::_resetOverlayKeyFrames();
    if (m_area) m_area->setFrameFromView(m_tabHeaderView);
    fillTexts();
}

void CategoryTabOverlayVC::layoutTexts() {
    BrisqoBaseOverlayView* view = overlayView();
    if (!view || !m_area || !m_arrow) return;
    const QRect area = m_area->geometry();
    const QSize arrow = m_arrow->sizeHint();
    const double arrowTop = area.bottom() + 1 + OverlayView::kHoleMargin + kGap;
    m_arrow->setGeometry(area.center().x() - arrow.width() / 2, int(arrowTop), arrow.width(), int(kArrowLength));
    const double left = std::max(kEdgeMargin, double(area.left()));
    const double maxWidth = view->width() - left - kEdgeMargin;
    double top = arrowTop + kArrowLength + kGap;
    for (SlideTextField* text : {m_title.data(), m_description.data(), m_secondDescription.data()}) {
        if (!text) continue;
        text->placeAt(QPointF(left, top), maxWidth);
        top += text->height() + kGap;
    }
}

ApplicationsTabOverlayVC::ApplicationsTabOverlayVC() { loadFromNibNamed(); }

void ApplicationsTabOverlayVC::buildLayout() {
    buildTabLayout("ApplicationsTabOverlayView", "applicationsTabAreaView", "titleTextFiled", "descriptionTextField",
                   nullptr);
}

void ApplicationsTabOverlayVC::fillTexts() {
    if (m_title) m_title->setStringValue(OverlayLocalizable::applicationsTabTitle());
    if (m_description) m_description->setStringValue(OverlayLocalizable::applicationsTabDescription());
}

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
