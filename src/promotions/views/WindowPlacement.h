#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "ui-kit/ProgramWindows.h"
#include "ui-kit/WindowPlacement.h"

// Shows a free-standing window centred on its screen, wholly on the screen's
// usable area, and brings it forward.
inline void showCenteredInFront(QWidget* window) {
    // Back from minimised first: its frame is then the one on the screen.
    if (window->isMinimized()) bringWindowForward(window);
    window->show();
    if (QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        const QRect area = availableAreaOf(screen);
        frame.moveCenter(area.center());
        window->move(fitFrameIntoArea(frame, frame.size(), area).topLeft());
    }
    window->raise();
    window->activateWindow();
}
