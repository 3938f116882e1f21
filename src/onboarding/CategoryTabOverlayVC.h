#pragma once

#include <QPointer>

#include "onboarding/BrisqoBaseOverlayVC.h"
#include "onboarding/ArrowContainerView.h"
#include "onboarding/HightlightRectangleOverlayView.h"
#include "onboarding/SlideTextField.h"

// What the three slides over the category tabs share: a highlight area over
// the tab's container, and a title with one or two descriptions right of the
// list with an arrow pointing from the title up at the tab.
class CategoryTabOverlayVC : public BrisqoBaseOverlayVC {
public:
    // The tab's container, held weakly; set by the tutorial.
    QWidget* tabHeaderView() const { return m_tabHeaderView; }
    void setTabHeaderView(QWidget* view) { m_tabHeaderView = view; }

protected:
    CategoryTabOverlayVC() = default;

    // The layout, with or without a second description.
    void buildTabLayout(const char* viewName, const char* areaName, const char* titleName, const char* descriptionName,
                        const char* secondDescriptionName);
    // The area over the tab, then the slide's texts.
    void _resetOverlayKeyFrames() override;
    virtual void fillTexts() = 0;
    void layoutTexts();

    QPointer<HightlightRectangleOverlayView> m_area;
    QPointer<SlideTextField> m_title;
    QPointer<SlideTextField> m_description;
    QPointer<SlideTextField> m_secondDescription;
    QPointer<ArrowContainerView> m_arrow;

private:
    QPointer<QWidget> m_tabHeaderView;
};
