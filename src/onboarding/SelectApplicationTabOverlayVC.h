#pragma once

#include <QPointer>

#include "onboarding/BrisqoBaseOverlayVC.h"
#include "onboarding/ArrowLeftView.h"
#include "onboarding/HightlightRectangleOverlayView.h"
#include "onboarding/SlideTextField.h"

// The slide over the applications table: a hole over the table's visible
// list, kept 5 points inside the overlay, and a text pointing at it.
class SelectApplicationTabOverlayVC : public BrisqoBaseOverlayVC {
public:
    SelectApplicationTabOverlayVC();
    std::string nibName() const override { return "SelectApplicationTabOverlayVC"; }

    QWidget* appsListTable() const { return m_appsListTable; }
    void setAppsListTable(QWidget* table) { m_appsListTable = table; }
    HightlightRectangleOverlayView* tableHighlightAreaView() const { return m_tableHighlightAreaView; }
    SlideTextField* selectApplicationTextField() const { return m_selectApplicationTextField; }

    // The scroll view that shows the table: the table itself when it
    // scrolls, else the nearest scroll area around it; null without one.
    static QWidget* enclosingScrollView(QWidget* table);

protected:
    void buildLayout() override;
    void _resetOverlayKeyFrames() override;

private:
    void layoutTexts();

    QPointer<QWidget> m_appsListTable;
    QPointer<HightlightRectangleOverlayView> m_tableHighlightAreaView;
    QPointer<SlideTextField> m_selectApplicationTextField;
    QPointer<ArrowLeftView> m_arrow;
};
