#pragma once

class QWidget;

// Places a window before its first showing: its centre on the centre of the
// window the user works in (the program's active window, unless that is the
// window itself), else on the middle of the screen, and wholly on the screen
// with room above it for the title bar a window manager adds. Without this a
// new top-level window opens where it was made, at the screen's corner.
void placeNewWindowOverActiveWindow(QWidget* window);
