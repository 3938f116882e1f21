#include "ui-kit/WindowPlacement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {
// Room kept for the title bar, which the window's own geometry leaves out.
constexpr int kTitleBarRoom = 30;
}  // namespace

void placeNewWindowOverActiveWindow(QWidget* window) {
    if (!window) return;
    QWidget* active = QApplication::activeWindow();
    if (active == window) active = nullptr;
    QScreen* screen = active ? active->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    QRect frame(window->geometry().topLeft(), window->size());
    if (active)
        frame.moveCenter(active->geometry().center());
    else if (area.isValid())
        frame.moveCenter(area.center());
    if (area.isValid()) {
        frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())));
        frame.moveTop(std::clamp(frame.top(), area.top() + kTitleBarRoom,
                                 std::max(area.top() + kTitleBarRoom, area.bottom() + 1 - frame.height())));
    }
    window->move(frame.topLeft());
}
