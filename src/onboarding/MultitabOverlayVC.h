#pragma once

#include <memory>
#include <vector>

#include "onboarding/MultitabOverlayView.h"
#include "onboarding/OverlayVC.h"

// An overlay that shows a fixed sequence of slides one at a time, with the
// page dots, the hint and the close button of its view. Exactly one slide is
// on screen while it shows; the current index survives a close.
class MultitabOverlayVC : public OverlayVC, public MultitabOverlayViewDelegate {
public:
    // The slides in showing order (at least one); their own key handling is
    // switched off so that keys reach the multi-slide view.
    explicit MultitabOverlayVC(std::vector<std::unique_ptr<OverlayVC>> subControllers);
    ~MultitabOverlayVC() override;

    const std::vector<std::unique_ptr<OverlayVC>>& subControllers() const { return m_subControllers; }
    MultitabOverlayView* multitabView();

    // The base show (with the fade), then the current slide.
    void showOverlayOnView(QWidget* host) override;
    void showCurrentSlide();
    void showFirstSlide();

    void multitabOverlayViewDidChangeSelection(MultitabOverlayView* view) override;
    void multitabOverlayViewDidRequestClose(MultitabOverlayView* view) override;
    void multitabOverlayViewDidFinish(MultitabOverlayView* view) override;

protected:
    OverlayView* _viewFactoryMethod() override;

private:
    std::vector<std::unique_ptr<OverlayVC>> m_subControllers;
};
