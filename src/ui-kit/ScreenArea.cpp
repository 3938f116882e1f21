/*
 * Finds the usable area of the screen under a point, taking it from a test list of screens when
 * one is set and from the platform's screens otherwise.
 */
#include "ui-kit/ScreenArea.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

std::vector<ScreenForTesting>& screensForTesting() {
    static std::vector<ScreenForTesting> screens;
    return screens;
}

}  // namespace

void setScreensForTesting(std::vector<ScreenForTesting> screens) { screensForTesting() = std::move(screens); }

QRect availableScreenAreaAt(QPoint point) {
    // A non-empty test list replaces the platform entirely: the first screen whose geometry holds
    // the point wins, else the first screen listed.
    if (const auto& screens = screensForTesting(); !screens.empty()) {
        for (const auto& screen : screens)
            if (screen.geometry.contains(point)) return screen.available;
        return screens.front().available;
    }
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}
