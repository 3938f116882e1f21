#include "ui-kit/ScreenArea.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace {

std::vector<ScreenForTesting>& screensForTesting() {
    static std::vector<ScreenForTesting> screens;
    return screens;
}

}  // namespace

void setScreensForTesting(std::vector<ScreenForTesting> screens) { screensForTesting() = std::move(screens); }

QRect availableScreenAreaAt(QPoint point) {
    if (const auto& screens = screensForTesting(); !screens.empty()) {
        for (const auto& screen : screens)
            if (screen.geometry.contains(point)) return screen.available;
        return screens.front().available;
    }
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QRect placedWithinArea(QRect frame, const QRect& area) {
    if (!area.isValid()) return frame;
    frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())));
    frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height())));
    return frame;
}
