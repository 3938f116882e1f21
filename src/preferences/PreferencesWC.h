#pragma once

#include <QRect>
#include <QSize>
#include <memory>

#include "ui-kit/DraggableWindow.h"

class PreferencesMainView;

// The preferences window: it draws its own title band and can always
// become key and main.
class PreferencesWindow : public DraggableWindow {
    Q_OBJECT
public:
    explicit PreferencesWindow(QWidget* parent = nullptr);
};

// The one preferences window of the run, made by the first ShowPreferences
// and kept to the end, so that the tab shown and the panes' controls
// survive closing and reopening.
class PreferencesWC {
public:
    // The window's size, in points.
    static constexpr QSize kWindowSize{660, 560};

    static void ShowPreferences();
    // The controller, nullptr before the first ShowPreferences.
    static PreferencesWC* sharedControllerIfAny();
    // Closes the window and forgets the controller. The program calls it at
    // quit, while the application still exists: a window left to the
    // process's exit would be destroyed after the application, by a thread
    // Qt no longer knows (its views then start timers Qt refuses, or crash).
    static void releaseShared();
    // Tests: the same.
    static void resetForTesting();

    PreferencesWindow* window() const { return m_window.get(); }
    PreferencesMainView* mainView() const { return m_mainView; }
    void showWindow();
    void windowDidLoad();
    // Where a sheet of the window is attached: the proposed rectangle (in
    // the window's content, macOS coordinates) moved to the band's lower edge.
    QRectF windowWillPositionSheetUsingRect(const QRectF& rect) const;

private:
    PreferencesWC();
    std::unique_ptr<PreferencesWindow> m_window;
    PreferencesMainView* m_mainView = nullptr;
    bool m_loaded = false;
};
