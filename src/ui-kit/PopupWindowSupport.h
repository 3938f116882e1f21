#pragma once

#include <QWidget>
#include <functional>

#include "platform/Dispatch.h"

// What the program's small popups (help, document files) share: a background
// in the help colour with a hairline edge, and fading in and out on the
// main queue's clock.

// Fills whatever it draws with RGB(241, 243, 247); a hairline edge stands in
// for the window shadow, which not every desktop draws.
class PopupBackgroundView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Shows the window transparent and brings it to full opacity after
// `seconds`, then redraws it. `fade` holds the step (any earlier one is
// cancelled).
void fadeInPopupWindow(QWidget* window, platform::CancelToken& fade, double seconds);
// Places the popup above and to the left of a point (the pointer, or the
// lower-left corner of the button that opened it): its right edge `offset`
// right of the point, its bottom edge `offset` above it. Where that is not
// wholly on the screen that holds the point, the popup moves onto that
// screen's available area as little as it takes.
void placePopupBesidePoint(QWidget* window, QPoint point, int offset);
// Makes the window transparent; after `seconds` it is closed and `closed`
// runs (not when the window has gone meanwhile).
void fadeOutPopupWindow(QWidget* window, platform::CancelToken& fade, double seconds, std::function<void()> closed);
