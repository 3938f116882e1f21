#pragma once

// The helper from launch to exit: no Dock icon (LSUIElement); its only
// window is the notification about applications moved to the Trash. One
// runs per user and root: a later start hands the files it was opened with
// to the running one and ends. It runs until it is told to quit, or its own
// bundle or the tree it serves disappears. Answers the exit code. The
// calling thread becomes the main thread.
int runBrisqoProHelper(int argc, char** argv);
