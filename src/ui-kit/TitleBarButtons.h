#pragma once

#include <string>

class ButtonWithTrackingArea;
class QWidget;

// The hover image of a window's green title-bar button: leave full screen,
// zoom (Option held) or enter full screen.
std::string greenTitleBarButtonHoveredImageName(const QWidget* window, bool optionKeyDown);

// Gives a window's three title-bar buttons their images, each showing its
// hover image while the pointer is over it, and turns hover tracking on.
void setTitleBarButtonImages(ButtonWithTrackingArea* quit, ButtonWithTrackingArea* minimize,
                             ButtonWithTrackingArea* fullScreen, const std::string& greenHoveredImage);
