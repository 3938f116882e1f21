/*
 * Chooses the hover image name for the green button from the window's state, and loads main and
 * hover images by name into the three title-bar buttons.
 */
#include "ui-kit/TitleBarButtons.h"

#include "ui-kit/ClassicButtonClasses.h"
#include "ui-kit/DraggableWindow.h"
#include "ui-kit/ImageLibrary.h"

std::string greenTitleBarButtonHoveredImageName(const QWidget* window, bool optionKeyDown) {
    // The full-screen check comes first, so holding Option in full screen still gives the
    // leave-full-screen image.
    if (hasFullScreenMask(window)) return "btn_green_select-2";
    if (optionKeyDown) return "btn_green_select";
    return "btn_green_select-1";
}

void setTitleBarButtonImages(ButtonWithTrackingArea* quit, ButtonWithTrackingArea* minimize,
                             ButtonWithTrackingArea* fullScreen, const std::string& greenHoveredImage) {
    auto apply = [](ButtonWithTrackingArea* button, const char* main, const std::string& hovered) {
        button->setTrackingEnabled(true);
        const QImage mainImage = imageNamed(main);
        button->setMainImage(mainImage);
        button->setHoveredImage(imageNamed(hovered));
        // The shown image follows the current hover state, so a button already under the pointer
        // shows its new hover image at once.
        button->setImage(button->hovered() ? button->hoveredImage() : mainImage);
    };
    apply(quit, "btn_red", "btn_red_select");
    apply(minimize, "btn_yellow", "btn_yellow_select");
    apply(fullScreen, "btn_green", greenHoveredImage);
}
