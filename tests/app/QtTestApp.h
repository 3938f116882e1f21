#pragma once

class QApplication;

// The process's QApplication, created on first use on the calling (main)
// thread and kept for the rest of the run.
QApplication& qtTestApp();
