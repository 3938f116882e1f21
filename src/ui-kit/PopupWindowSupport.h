#pragma once

#include <QPainterPath>
#include <QWidget>
#include <functional>
#include <optional>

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
// cancelled). A popup that opens belongs to the window active then, and
// takes the focus from it.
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

// A window that closes as soon as it loses the focus (a hint, a popup)
// belongs to a window that stays, `owner` (none: the program as a whole).
// An alert asked for on such a window is shown on its owner instead: on
// the popup itself it would take the focus, close the popup and be left
// hanging from a window that is gone. A popup window (Qt::Popup) counts
// as one without being marked, its parent's window being its owner.
void setPopupOwnerWindow(QWidget* popup, QWidget* owner);
// The window that stays for what is asked for on `widget`'s window: that
// window, or the owner of the popup it is (through popups of popups);
// nullptr when a popup has no owner left.
QWidget* windowThatStays(QWidget* widget);

// Whether the display shows the transparent parts of a window as what lies
// behind it: a Wayland display, or an X11 display where a compositing
// manager runs. Elsewhere (plain X, a display without a compositor) they
// show black, or whatever the window held before.
bool displayShowsTransparentWindows();
// Tests: the answer instead of the display's; nothing restores the display's.
void setDisplayShowsTransparentWindowsForTesting(std::optional<bool> shows);
// Gives a window that draws a shape on a transparent background (an arrow
// beside its body, rounded corners) the shape it draws where the display
// cannot show transparent parts, so nothing shows beside it; where it can,
// the window stays whole and its edges smooth. Asked again whenever the
// shape changes (the window's size, where its arrow stands).
void shapeWindowForDisplay(QWidget* window, const QPainterPath& shape);
