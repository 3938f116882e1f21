#pragma once

#include <QRect>
#include <QSize>
#include <vector>

class QScreen;
class QWidget;

// Places a window before its first showing: its centre on the centre of the
// window the user works in (the program's active window, unless that is the
// window itself), else on the middle of the screen, and wholly on the screen
// with room above it for the title bar a window manager adds. Without this a
// new top-level window opens where it was made, at the screen's corner.
void placeNewWindowOverActiveWindow(QWidget* window);

// A window's frame (Qt screen coordinates) kept on the usable area of its
// screen, as the window server keeps a window's title on the screen: moved
// wholly into `area` where it fits; larger than the area, it takes the
// area's width or height but never less than `minimum`; what still does not
// fit hangs over the right and bottom edges, so that the top (title, menu
// bar) and the left edge stay on the screen. An empty area leaves it as is.
QRect fitFrameIntoArea(const QRect& frame, const QSize& minimum, const QRect& area);

// The usable area of the screen (its available geometry: without the
// desktop's panels and docks); empty without a screen.
QRect availableAreaOf(const QScreen* screen);

// Places a sheet (an alert or a panel asked for on a window) before it
// shows: hanging from the top of `host` (`offset` points below it), centred
// on it, and wholly on the usable area of the host's screen, as little
// moved as it takes (shrunk to no less than its least size where the area
// is smaller). Without a host it is centred on the screen the user works on.
// It keeps to that area when the window manager adds its frame once shown.
void placeSheetOverWindow(QWidget* sheet, QWidget* host, int offset = 0);

// Places an application-modal panel asked for on a window (not a sheet of
// it) before it shows: centred on the window, and wholly on the usable area
// of the window's screen as placeSheetOverWindow keeps a sheet. Without a
// window it is centred on the screen the user works on.
void placeModalPanelOverWindow(QWidget* panel, QWidget* host);

// Keeps a modal window (an alert, a sheet, a panel) above the windows it
// blocks until it closes, with the program's other modal windows: when a
// window the user cannot act in becomes active (a click on it, the window
// manager bringing it forward), what blocks it comes back above it in the
// order it came, the newest on top with the focus; when one is answered,
// the next newest takes the focus. Called before the window shows; modal
// windows shown by other means are followed from the first call on (with
// nullptr: from now on).
void keepAboveWindowsItBlocks(QWidget* modal);

// The program's modal windows that wait for their answer, the oldest first.
std::vector<QWidget*> modalWindowsWaiting();

// Brings every modal window that waits forward, each above the window it
// hangs from, in the order they came, the newest on top with the focus.
// Whether any waits.
bool bringModalWindowsForward();
