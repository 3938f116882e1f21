#pragma once

#include <vector>

class QObject;
class QWidget;

// The window of the program that an event filter installed on the whole
// application has been handed, or nullptr when it was handed anything else:
// a widget inside a window, a QWindow, the application, or an object of a
// library's own. Such a filter sees every object of the process, the web
// engine's items among them, whose classes carry no type information, so
// that not even a call of QObject's own members on them can be checked.
// The window is found by its address among the toolkit's own typed list of
// top-level widgets; `watched` itself is never read or cast. Every filter
// on the whole application asks this before it treats what it was handed
// as a widget.
QWidget* programWindowHandedToFilter(const QObject* watched);

// The window `window` hangs from, which the window system keeps it above:
// the one it is a sheet, an alert or a floating panel of (its transient
// parent, or its parent's window); none for a window on its own.
QWidget* windowKeptBelow(const QWidget* window);

// Whether the user can see `widget`'s window: shown and not minimised. Qt
// counts a minimised window as visible (isVisible() stays true); the user
// sees it only in the task bar, so a check of "is this window shown" that
// decides what the user is shown asks this.
bool isWindowOnScreen(const QWidget* widget);

// The program's windows as they lie on the screen, the bottom one first:
// the shown top-level windows (minimised ones included, where they lay
// before), each in the place it took when it last became active, was shown
// or was brought forward, and a window kept above another (a sheet or an
// alert above its window, a panel floating above the window it was asked
// from) above that one. Menus and tooltips are left out. The order is
// followed from the first call of this file's functions on (or
// followProgramWindowOrder); windows shown before then lie below the others.
std::vector<QWidget*> programWindowsFromBottomToTop();

// Starts following the order of the program's windows now (the start-up
// does, before its first window shows); idempotent.
void followProgramWindowOrder();

// Whether `window` is on the screen and no other window of the program that
// lies above it covers any part of it: what the user sees whole.
bool isWindowUncovered(const QWidget* window);

// Brings a window the user asked for (a menu item, a button) in front of the
// program's windows with the focus: shown when it is not, and back from
// minimised as it was before (maximised or full screen stay so). raise() and
// activateWindow() alone leave a minimised window where it is, and the user
// sees nothing happen.
void bringWindowForward(QWidget* window);

// Raises a window above the program's other windows, without the focus
// (a window an alert hangs from, before the alert comes forward).
void raiseProgramWindow(QWidget* window);

// The program's Hide: every shown window of the program is minimised, and
// remembered with the order the windows lay in and the window that had the
// focus. When the program comes back (one of those windows is restored: the
// main window by a second start or from the task bar, or any other), they
// all come back in that order, each alert or panel waiting for an answer
// above the window it blocks, and the focus goes where it was (to what
// waits for an answer on that window, if anything does); a window the user
// minimised before the Hide, or closed since, stays as it is.
void hideProgramWindows();

// Brings back what the last Hide put away and is still minimised, as
// hideProgramWindows says; whether there was anything. Runs by itself when
// one of those windows is restored.
bool unhideProgramWindows();
