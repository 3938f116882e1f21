#pragma once

#include <functional>

// Brisqo_Pro from launch to exit: the application, its main window and the
// event loop; `onFirstTurn` runs on the first turn of the event loop (where
// the applications list has started the first scan, once shown). Answers the
// exit code. The calling thread becomes the main thread.
int runBrisqoPro(int argc, char** argv, std::function<void()> onFirstTurn = {});
