#pragma once

#include <QPointer>

#include "onboarding/ArrowContainerView.h"
#include "onboarding/BrisqoBaseOverlayVC.h"
#include "onboarding/ArrowLeftView.h"
#include "onboarding/HightlightRectangleOverlayView.h"
#include "onboarding/SlideTextField.h"

// The slide over the list's controls: holes over the sort control, the
// filter control and the search field, each with its text and an arrow.
class ShowApplicationsListControlsTabOverlayVC : public BrisqoBaseOverlayVC {
public:
    ShowApplicationsListControlsTabOverlayVC();
    std::string nibName() const override { return "ShowApplicationsListControlsTabOverlayVC"; }

    QWidget* sortButton() const { return m_sortButton; }
    void setSortButton(QWidget* view) { m_sortButton = view; }
    QWidget* filterButton() const { return m_filterButton; }
    void setFilterButton(QWidget* view) { m_filterButton = view; }
    QWidget* searchFieldView() const { return m_searchFieldView; }
    void setSearchFieldView(QWidget* view) { m_searchFieldView = view; }

    SlideTextField* filterTextField() const { return m_filterTextField; }
    SlideTextField* sortApplicationsTextField() const { return m_sortApplicationsTextField; }
    SlideTextField* searchApplicationsTextField() const { return m_searchApplicationsTextField; }
    HightlightRectangleOverlayView* highlightAreaSearch() const { return m_highlightAreaSearch; }
    HightlightRectangleOverlayView* highlightAreaFilter() const { return m_highlightAreaFilter; }
    HightlightRectangleOverlayView* highlightAreaSort() const { return m_highlightAreaSort; }

protected:
    void buildLayout() override;
    void _resetOverlayKeyFrames() override;

private:
    void layoutTexts();

    // The targets are held strongly in the layout's sense: the slide keeps
    // them as long as they live (the list owns them).
    QPointer<QWidget> m_sortButton, m_filterButton, m_searchFieldView;
    QPointer<SlideTextField> m_filterTextField, m_sortApplicationsTextField, m_searchApplicationsTextField;
    QPointer<HightlightRectangleOverlayView> m_highlightAreaSearch, m_highlightAreaFilter, m_highlightAreaSort;
    QPointer<ArrowLeftView> m_sortArrow, m_searchArrow;
    QPointer<ArrowContainerView> m_filterArrow;
};
