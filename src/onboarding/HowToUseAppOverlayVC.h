#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "onboarding/MultitabOverlayVC.h"

class ApplicationsVC;

// The how-to-use tutorial: eight slides over the main window, explaining the
// category tabs, the scan summary, the list's controls, the applications
// table, the right-hand panel with the remove button, and dropping
// applications on the window. It records that it was shown as soon as it is
// put on screen.
class HowToUseAppOverlayVC : public MultitabOverlayVC {
public:
    static constexpr std::string_view kHasEverBeenShownKey = "HowToUseAppOverlayVC::hasEverBeenShownKey";

    // The slides are built from the main window's content controller, whose
    // views they point at.
    explicit HowToUseAppOverlayVC(ApplicationsVC* controller);

    void showOverlayOnViewAnimated(QWidget* host, bool animated) override;
    static bool hasEverBeenShown();

    // Makes the main window's content controller show this tutorial.
    static void install();

private:
    static std::vector<std::unique_ptr<OverlayVC>> makeSlides(ApplicationsVC* controller);
};
