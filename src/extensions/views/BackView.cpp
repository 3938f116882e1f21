/*
 * Draws a white background and consumes mouse presses and key presses, turning Space and Return or
 * Enter into extension key notifications.
 */
#include "extensions/views/BackView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "foundation/AppNotification.h"

void BackView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
}

// Accepting the press keeps it from reaching the parent widget.
void BackView::mousePressEvent(QMouseEvent* event) { event->accept(); }

void BackView::keyPressEvent(QKeyEvent* event) {
    // Accepted before the key test, so every key, handled or not, stops here.
    event->accept();
    if (event->key() == Qt::Key_Space) {
        AppNotification::CreateExtKeyPressedNotificationWithCode(49);
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Command is the Control key here, as in the main menu's shortcuts.
        AppNotification::CreateExtKeyPressedNotificationWithCode(
            event->modifiers().testFlag(Qt::ControlModifier) ? 3600 : 36);
    }
}
