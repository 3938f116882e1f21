#pragma once

class WindowController;

// The application menu the program shows until its main menu comes: the
// program's name with "Preferences…" and "Quit", which quits as the menu does (after the
// review panel, when one is shown, reports that it closed).
void installProvisionalMenu(WindowController& controller);
