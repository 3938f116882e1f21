#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// Shows a free-standing window centred on its screen and brings it forward.
inline void showCenteredInFront(QWidget* window) {
    window->show();
    if (QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->raise();
    window->activateWindow();
}
