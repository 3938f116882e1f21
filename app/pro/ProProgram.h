#pragma once

#include <functional>

// Brisqo_Pro from launch to exit: one instance per user and root (a second
// launch hands its files to the running one and ends with 0), the
// application delegate's launch with the files given on the command line,
// the main window and the event loop; `onFirstTurn` runs on the first turn of
// the event loop (where the applications list starts the first scan once it
// is shown). Answers the exit code. The calling thread becomes the main thread.
int runBrisqoPro(int argc, char** argv, std::function<void()> onFirstTurn = {});
