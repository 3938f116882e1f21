/*
 * Paints the list pane white, adding a one-point separator when asked, and takes every key press
 * itself; only Space is passed on, as a posted key-press notification.
 */
#include "lists/AppsListView.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPaintEvent>

#include "foundation/AppNotification.h"
#include "lists/AppsListOutlineView.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/MacGeometry.h"

AppsListView::AppsListView(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::ClickFocus); }

void AppsListView::setShouldRenderDashInTop(bool render) {
    m_shouldRenderDashInTop = render;
    update();
}

void AppsListView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect dirty = event->rect();
    // Only the damaged region is cleared, not the whole pane.
    painter.fillRect(dirty, Qt::white);
    if (!m_shouldRenderDashInTop) return;
    // A 1-point line whose lower edge lies 88 points below the top.
    const QRectF line = qtRectFromMac(QRectF(0, height() - kDashOffsetFromTop, dirty.width(), 1), height());
    painter.fillRect(line, bottomBarSeparatorColor().toQColor());
}

void AppsListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) AppNotification::CreateKeyPressedNotificationWithCode(kSpaceKeyCode);
    // Accepting each key, Space included, stops it from reaching the parent widget.
    event->accept();
}
