#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "ui-kit/ProgramWindows.h"
#include "ui-kit/WindowPlacement.h"

// Brings a free-standing window forward with the focus (back from minimised
// too), centred on its screen, wholly on the screen's usable area.
inline void showCenteredInFront(QWidget* window) {
    bringWindowForward(window);
    if (QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        const QRect area = availableAreaOf(screen);
        frame.moveCenter(area.center());
        window->move(fitFrameIntoArea(frame, frame.size(), area).topLeft());
    }
}
