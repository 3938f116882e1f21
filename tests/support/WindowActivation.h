#pragma once

#include <QTest>
#include <QWidget>

// Brings the window forward and makes it the active one, as a click on it
// would; whether it became active in time.
inline bool activateAndWait(QWidget* window) {
    window->raise();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window, 10000);
}
