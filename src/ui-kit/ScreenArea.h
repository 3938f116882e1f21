#pragma once

#include <QPoint>
#include <QRect>
#include <vector>

// The area of a screen that windows may take (without the system's bars and
// docks), for placing popups wholly on the screen of what they explain.

// The available area of the screen that holds the global point; the primary
// screen's when no screen holds it; an empty rectangle when there is none.
QRect availableScreenAreaAt(QPoint point);

// Tests: the screens (each its whole geometry and its available area, the
// first the primary) instead of the platform's; none restores those.
struct ScreenForTesting {
    QRect geometry;
    QRect available;
};
void setScreensForTesting(std::vector<ScreenForTesting> screens);
