#pragma once

#include <QApplication>

// The tests' application object, made ready for the web engine (which the
// promotion pages need) whichever test of the process comes first.
QApplication& webTestApp();
