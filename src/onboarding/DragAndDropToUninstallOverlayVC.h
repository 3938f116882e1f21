#pragma once

#include <QPointer>

#include "onboarding/BrisqoBaseOverlayVC.h"
#include "onboarding/BrisqoBaseOverlayView.h"

#include "ui-kit/DashedBorderedView.h"
#include <QLabel>

// The view of the drop slide: the slide base's view, unchanged.
class DragAndDropToUninstallOverlayView : public BrisqoBaseOverlayView {
    Q_OBJECT
public:
    using BrisqoBaseOverlayView::BrisqoBaseOverlayView;
};

// The tutorial's slide about dropping applications on the window: a light
// dashed drop area in the middle of the dimmed window and a description
// that names the product.
class DragAndDropToUninstallOverlayVC : public BrisqoBaseOverlayVC {
public:
    // The drop area's size, and the description's band below it.
    static constexpr int kAreaWidth = 520;
    static constexpr int kAreaHeight = 250;
    static constexpr int kDescriptionHeight = 80;

    DragAndDropToUninstallOverlayVC();
    std::string nibName() const override { return "DragAndDropToUninstallOverlayVC"; }

    DashedBorderedView* dashedBorderedView() const { return m_dashedBorderedView; }
    QLabel* descriptionLabel() const { return m_descriptionLabel; }

protected:
    void buildLayout() override;
    void awakeFromNib() override;

private:
    void layoutSubviews();

    QPointer<DashedBorderedView> m_dashedBorderedView;
    QPointer<QLabel> m_descriptionLabel;
};
