#pragma once

#include <QPointer>
#include <functional>
#include <memory>

#include "onboarding/ArrowContainerView.h"
#include "onboarding/BrisqoBaseOverlayVC.h"
#include "onboarding/HightlightRectangleOverlayView.h"
#include "onboarding/SlideTextField.h"
#include "platform/NotificationCenter.h"
#include "ui-kit/ClockTimer.h"

#include "shell/ApplicationsVC.h"
class ScanResultInfoViewController;

// One placement rule of the slide's arrow: its constant and whether it is
// the one in force.
struct SlideConstraint {
    double constant = 0;
    bool active = false;
};

// The slide over the scan summary. While the right-hand panel shows its
// summary the slide cuts its hole over it and points its arrow at it (real
// mode); otherwise it dims the area right of the list, shows a live copy of
// the summary there and points at the copy (fake mode). It switches whenever
// the panel says its summary came or went. The copy refreshes once a second
// for as long as the slide lives.
class PreviewSummaryScanResultsTabOverlayVC : public BrisqoBaseOverlayVC {
public:
    // The copy's frame inside its backdrop.
    static constexpr int kCopyWidth = 500;
    static constexpr int kCopyHeight = 318;
    static constexpr int kCopyBottomInset = 38;
    static constexpr int kCopyCornerRadius = 5;
    // In fake mode the area is this much less tall than the slide.
    static constexpr double kFakeAreaHeightReduction = 76;
    static constexpr double kRefreshInterval = 1.0;

    PreviewSummaryScanResultsTabOverlayVC();
    ~PreviewSummaryScanResultsTabOverlayVC() override;
    std::string nibName() const override { return "PreviewSummaryScanResultsTabOverlayVC"; }

    ApplicationsVC* controller() const { return m_controller; }
    // Also makes the controller's list the copy's delegate (none when cleared).
    void setController(ApplicationsVC* controller);
    // The right panel's summary view while it shows, else null.
    std::function<QWidget*()> showResultsViewGettingBlock;

    SlideTextField* previewSummaryTextField() const { return m_previewSummaryTextField; }
    SlideTextField* scanResultsTextField() const { return m_scanResultsTextField; }
    HightlightRectangleOverlayView* baseRectangleView() const { return m_baseRectangleView; }
    QWidget* internalScanResultsBg() const { return m_internalScanResultsBg; }
    QWidget* scanBGView() const { return m_scanBGView; }
    ArrowContainerView* arrow() const { return m_arrow; }
    ScanResultInfoViewController* scanResultsController() const { return m_scanResultsController.get(); }

    SlideConstraint arrowtrailingConstraintToTheView{10, true};
    SlideConstraint arrowConstraintToTheView{-30, true};
    SlideConstraint arrowTrailingConstraintToTheFakeView{-4, false};
    SlideConstraint arrowToFakeViewVerticalConstraint{0, false};

    // The panel's summary came or went.
    void scanResultsViewDidAppear();
    bool isFakeMode() const { return m_internalScanResultsBg && !m_internalScanResultsBg->isHidden(); }

protected:
    void buildLayout() override;
    void awakeFromNib() override;
    void _resetOverlayKeyFrames() override;

private:
    void setupScanResultsView();
    void updateScanResultsPeriodically();
    void switchToFakeView(bool fake);
    void layoutTexts();

    QPointer<ApplicationsVC> m_controller;
    QPointer<SlideTextField> m_previewSummaryTextField, m_scanResultsTextField;
    QPointer<HightlightRectangleOverlayView> m_baseRectangleView;
    QPointer<QWidget> m_internalScanResultsBg, m_scanBGView;
    QPointer<ArrowContainerView> m_arrow;
    // The summary view the arrow points at in real mode, in the slide's view.
    QRect m_realTarget;
    std::unique_ptr<ScanResultInfoViewController> m_scanResultsController;
    platform::ObserverToken m_stateObserver;
    ClockTimer m_refreshTimer;
};
