#include "ui-kit/WindowPlacement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {
// Room kept for the title bar, which the window's own geometry leaves out.
constexpr int kTitleBarRoom = 30;

// One axis: the length within the area's, not below the minimum; the start
// inside the area, at the area's start where the length does not fit.
std::pair<int, int> fitSpan(int start, int length, int minimum, int areaStart, int areaLength) {
    const int fitted = std::max(minimum, std::min(length, areaLength));
    const int lastStart = std::max(areaStart, areaStart + areaLength - fitted);
    return {std::clamp(start, areaStart, lastStart), fitted};
}
}  // namespace

QRect fitFrameIntoArea(const QRect& frame, const QSize& minimum, const QRect& area) {
    if (area.isEmpty()) return frame;
    const auto [left, width] = fitSpan(frame.left(), frame.width(), minimum.width(), area.left(), area.width());
    const auto [top, height] = fitSpan(frame.top(), frame.height(), minimum.height(), area.top(), area.height());
    return {left, top, width, height};
}

QRect availableAreaOf(const QScreen* screen) { return screen ? screen->availableGeometry() : QRect(); }

void placeNewWindowOverActiveWindow(QWidget* window) {
    if (!window) return;
    QWidget* active = QApplication::activeWindow();
    if (active == window) active = nullptr;
    QScreen* screen = active ? active->screen() : QGuiApplication::primaryScreen();
    const QRect area = availableAreaOf(screen);
    QRect frame(window->geometry().topLeft(), window->size());
    if (active)
        frame.moveCenter(active->geometry().center());
    else if (area.isValid())
        frame.moveCenter(area.center());
    // Only moved: a window placed this way keeps its size.
    window->move(fitFrameIntoArea(frame, frame.size(), area.adjusted(0, kTitleBarRoom, 0, 0)).topLeft());
}
