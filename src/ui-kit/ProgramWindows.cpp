#include "ui-kit/ProgramWindows.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace {

// The windows the last Hide put away, in the order it found them; main
// thread only.
std::vector<QPointer<QWidget>>& hiddenWindows() {
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}

bool putAwayByHide(const QWidget* window) {
    for (const QPointer<QWidget>& each : hiddenWindows())
        if (each == window) return true;
    return false;
}

// Watches the windows a Hide put away: the first one restored, whoever
// restores it, brings the others back.
class UnhideWhenOneComesBack final : public QObject {
public:
    // Goes with the application object.
    static UnhideWhenOneComesBack* shared() {
        static QPointer<UnhideWhenOneComesBack> watcher;
        if (!watcher) watcher = new UnhideWhenOneComesBack(QCoreApplication::instance());
        return watcher;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange && watched->isWidgetType()) {
            auto* window = static_cast<QWidget*>(watched);
            if (!window->isMinimized() && putAwayByHide(window)) unhideProgramWindows();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    using QObject::QObject;
};

bool isHideable(const QWidget* window) {
    if (!window->isWindow() || !window->isVisible() || window->isMinimized()) return false;
    const Qt::WindowType type = window->windowType();
    // Menus, tooltips and popups close by themselves once the focus goes.
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop;
}

void restore(QWidget* window) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
}

}  // namespace

void bringWindowForward(QWidget* window) {
    if (!window) return;
    if (window->isMinimized()) restore(window);
    else window->show();
    window->raise();
    window->activateWindow();
}

void hideProgramWindows() {
    auto& hidden = hiddenWindows();
    // What an earlier Hide put away and the user left minimised stays
    // remembered: it comes back with the rest.
    std::erase_if(hidden, [](const QPointer<QWidget>& each) { return !each || !each->isMinimized(); });
    std::vector<QWidget*> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (isHideable(window)) windows.push_back(window);
    for (QWidget* window : windows) {
        hidden.emplace_back(window);
        window->installEventFilter(UnhideWhenOneComesBack::shared());
        window->showMinimized();
    }
}

bool unhideProgramWindows() {
    // Taken first: each restore below reports back through the watcher.
    std::vector<QPointer<QWidget>> hidden = std::move(hiddenWindows());
    hiddenWindows().clear();
    bool any = false;
    // The windows first, then what waits for an answer on them (alerts,
    // panels), so that those come back above the windows they block.
    for (const bool modal : {false, true})
        for (const QPointer<QWidget>& window : hidden) {
            if (!window) continue;
            if ((window->windowModality() != Qt::NonModal) != modal) continue;
            window->removeEventFilter(UnhideWhenOneComesBack::shared());
            if (!window->isVisible() || !window->isMinimized()) continue;
            restore(window);
            any = true;
        }
    return any;
}
