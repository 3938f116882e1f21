#pragma once

#include <QPointer>

#include "onboarding/BrisqoBaseOverlayVC.h"
#include "onboarding/DirectionalArrowViews.h"
#include "onboarding/HightlightRectangleOverlayView.h"
#include "onboarding/SlideTextField.h"

// What the three slides over the category tabs share: a highlight area over
// the tab's container, an arrow pointing up at it, and a title with one or
// two descriptions below the arrow.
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
    QPointer<ArrowUpView> m_arrow;

private:
    QPointer<QWidget> m_tabHeaderView;
};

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
