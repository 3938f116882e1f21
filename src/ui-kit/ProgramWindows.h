#pragma once

class QWidget;

// Brings a window the user asked for (a menu item, a button) in front of the
// program's windows with the focus: shown when it is not, and back from
// minimised as it was before (maximised or full screen stay so). raise() and
// activateWindow() alone leave a minimised window where it is, and the user
// sees nothing happen.
void bringWindowForward(QWidget* window);

// The program's Hide: every shown window of the program is minimised, and
// remembered. When the program comes back (one of those windows is restored:
// the main window by a second start or from the task bar, or any other), the
// others come back with it, as they were put away; a window the user
// minimised before the Hide, or closed since, stays as it is.
void hideProgramWindows();

// Brings back what the last Hide put away and is still minimised; whether
// there was anything. Runs by itself when one of those windows is restored.
bool unhideProgramWindows();
