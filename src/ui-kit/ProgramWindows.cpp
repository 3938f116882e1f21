#include "ui-kit/ProgramWindows.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <map>
#include <optional>
#include <utility>

namespace {

// Windows the order of the program's windows leaves out: they close by
// themselves once the focus goes, and cover nothing for long.
bool isTransient(const QWidget* window) {
    const Qt::WindowType type = window->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop || type == Qt::SplashScreen;
}

// Follows the order the program's windows lie in, as the window system
// stacks them: a window goes on top as it becomes active, as it shows and
// as the program brings it forward. The platform tells a program nothing
// of where its windows lie (and a display without a window manager keeps
// no order at all), so the program keeps its own account. Goes with the
// application object; main thread only.
class WindowOrderRecorder final : public QObject {
public:
    static WindowOrderRecorder* shared() {
        static QPointer<WindowOrderRecorder> recorder;
        if (!recorder && QCoreApplication::instance()) recorder = new WindowOrderRecorder(QCoreApplication::instance());
        return recorder;
    }

    // A sheet or alert that waits for an answer on its window comes forward
    // with that window: the window manager raises them as one, and when the
    // user brings the window forward it gives the focus to the alert, so
    // that the program hears only of the alert's activation.
    void moveToTop(QWidget* window) {
        if (!window || !window->isWindow() || isTransient(window)) return;
        std::vector<QWidget*> together{window};
        for (QWidget* above = window; above->windowModality() == Qt::WindowModal && together.size() < 16;) {
            QWidget* below = windowKeptBelow(above);
            if (!below || std::find(together.begin(), together.end(), below) != together.end()) break;
            together.push_back(below);
            above = below;
        }
        for (auto it = together.rbegin(); it != together.rend(); ++it) {
            QWidget* each = *it;
            std::erase_if(m_order, [each](const QPointer<QWidget>& other) { return !other || other == each; });
            m_order.emplace_back(each);
        }
    }

    std::vector<QWidget*> recorded() const {
        std::vector<QWidget*> windows;
        for (const QPointer<QWidget>& each : m_order)
            if (each) windows.push_back(each);
        return windows;
    }

    // The way back after a Hide has laid `restored` in their order and
    // asked the window system to activate `focus`; `restoredFirst` is the
    // window whose restoring by the window system (the user restored it from
    // the task bar) started it, if any. The window system answers every
    // window it maps again with an activation of its own (a window manager
    // gives a window back from minimised the focus, or gives it to the
    // alert that waits on it), and the program hears those answers only
    // after the way back has raised its windows above one another: taken as
    // the user's, they would put those windows on top again in the window
    // manager's order, and the next Hide would put them away, and bring them
    // back, in that order. The window system carries out the program's
    // requests in the order they were made, so the activation asked for
    // comes after its answers to the restores (and after the one to the
    // user's restore, which may be of `focus` itself): until it comes, an
    // activation of a window the way back brought back leaves the order as
    // the way back laid it.
    void awaitActivationAfterWayBack(const std::vector<QWidget*>& restored, QWidget* focus, QWidget* restoredFirst) {
        WayBack wayBack;
        for (QWidget* window : restored) wayBack.restored.emplace_back(window);
        wayBack.focus = focus;
        wayBack.restoredFirst = restoredFirst;
        m_wayBack = std::move(wayBack);
    }

    void forgetWayBack() { m_wayBack.reset(); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // A window the program shows goes on top. The window system's own
        // Show (a window mapped again as it comes back from minimised) says
        // nothing of where it lies: the program, or the window system's
        // activation of the window, places it. Handed every object of the
        // process, it reads only the program's windows.
        const QEvent::Type type = event->type();
        if (type == QEvent::WindowActivate) {
            if (QWidget* window = programWindowHandedToFilter(watched); window && !answersWayBack(window))
                moveToTop(window);
        } else if (type == QEvent::Show && !event->spontaneous()) {
            if (QWidget* window = programWindowHandedToFilter(watched)) moveToTop(window);
        } else if (m_wayBack && event->spontaneous() &&
                   (type == QEvent::MouseButtonPress || type == QEvent::KeyPress)) {
            // The user acts in a window: the window system had its say on
            // the way back long ago (it refused the activation asked for,
            // or had nothing to change), and the window he acts in is the
            // one in front.
            m_wayBack.reset();
            moveToTop(QApplication::activeWindow());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    explicit WindowOrderRecorder(QObject* parent) : QObject(parent) {
        // What shows already lies as the toolkit lists it, the active
        // window on top.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible()) moveToTop(window);
        moveToTop(QApplication::activeWindow());
        QCoreApplication::instance()->installEventFilter(this);
    }

    // Whether the activation of `window` is the window system's answer to
    // the way back's restoring it, which leaves the order as it is.
    bool answersWayBack(const QWidget* window) {
        if (!m_wayBack) return false;
        WayBack& wayBack = *m_wayBack;
        if (window == wayBack.focus) {
            // The window the user restored, answered before the windows the
            // way back restored were.
            if (window == wayBack.restoredFirst && !wayBack.othersAnswered) return true;
        } else if (std::find(wayBack.restored.begin(), wayBack.restored.end(), window) != wayBack.restored.end()) {
            wayBack.othersAnswered = true;
            return true;
        }
        // The activation asked for, or one of a window the way back did not
        // bring: the window system has answered the way back.
        m_wayBack.reset();
        return false;
    }

    struct WayBack {
        std::vector<QPointer<QWidget>> restored;
        QPointer<QWidget> focus;
        QPointer<QWidget> restoredFirst;
        bool othersAnswered = false;
    };

    std::vector<QPointer<QWidget>> m_order;
    std::optional<WayBack> m_wayBack;
};

struct PutAway {
    // In the order they lay, the bottom one first.
    std::vector<QPointer<QWidget>> windows;
    QPointer<QWidget> focus;
};

// What the last Hide put away; main thread only.
PutAway& putAway() {
    static PutAway put;
    return put;
}

bool putAwayByHide(const QWidget* window) {
    for (const QPointer<QWidget>& each : putAway().windows)
        if (each == window) return true;
    return false;
}

// Brings back what the last Hide put away (unhideProgramWindows), started
// by the window system's restoring `restoredFirst`, if by anything.
bool bringBackAfterRestoreOf(QWidget* restoredFirst);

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
            if (!window->isMinimized() && putAwayByHide(window)) bringBackAfterRestoreOf(window);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    using QObject::QObject;
};

bool isHideable(const QWidget* window) {
    return window->isWindow() && isWindowOnScreen(window) && !isTransient(window);
}

void restore(QWidget* window) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
}

// Whether the modal window `modal` keeps `window` from taking the focus.
bool blocks(const QWidget* modal, const QWidget* window) {
    if (!modal || !window || modal == window) return false;
    if (modal->windowModality() == Qt::ApplicationModal) return !modal->isAncestorOf(window);
    for (const QWidget* below = windowKeptBelow(modal); below; below = windowKeptBelow(below)) {
        if (below == window) return true;
        if (below->windowModality() == Qt::NonModal) break;
    }
    return false;
}

}  // namespace

QWidget* programWindowHandedToFilter(const QObject* watched) {
    if (!watched) return nullptr;
    // The window being activated, the commonest question, without the walk
    // over every widget that the list of top-level widgets takes.
    if (QWidget* active = QApplication::activeWindow(); active && active == watched) return active;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window == watched) return window;
    return nullptr;
}

QWidget* windowKeptBelow(const QWidget* window) {
    if (const QWindow* handle = window->windowHandle(); handle && handle->transientParent()) {
        for (QWidget* each : QApplication::topLevelWidgets())
            if (each != window && each->windowHandle() == handle->transientParent()) return each;
    }
    QWidget* parent = window->parentWidget();
    return parent ? parent->window() : nullptr;
}

bool isWindowOnScreen(const QWidget* widget) {
    const QWidget* window = widget ? widget->window() : nullptr;
    return window && window->isVisible() && !window->isMinimized();
}

void followProgramWindowOrder() { WindowOrderRecorder::shared(); }

std::vector<QWidget*> programWindowsFromBottomToTop() {
    const WindowOrderRecorder* recorder = WindowOrderRecorder::shared();
    const std::vector<QWidget*> recorded = recorder ? recorder->recorded() : std::vector<QWidget*>();
    auto counts = [](const QWidget* window) { return window->isVisible() && !isTransient(window); };
    std::vector<QWidget*> windows;
    // Shown before the order was followed: below the others.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (counts(window) && std::find(recorded.begin(), recorded.end(), window) == recorded.end())
            windows.push_back(window);
    for (QWidget* window : recorded)
        if (window->isWindow() && counts(window)) windows.push_back(window);

    // A window kept above another lies above it, however long ago it last
    // came forward itself: (place, how many windows it is kept above).
    std::map<const QWidget*, size_t> place;
    for (size_t i = 0; i < windows.size(); ++i) place[windows[i]] = i;
    using Key = std::pair<size_t, int>;
    std::map<const QWidget*, Key> keys;
    auto keyOf = [&](const QWidget* window, auto& self, int depth) -> Key {
        if (auto found = keys.find(window); found != keys.end()) return found->second;
        Key key{place[window], 0};
        const QWidget* below = windowKeptBelow(window);
        // (A chain of windows kept above one another is short; the depth
        // only guards against a loop.)
        if (below && below != window && place.count(below) && depth < 16) {
            const Key belowKey = self(below, self, depth + 1);
            key = std::max(key, Key{belowKey.first, belowKey.second + 1});
        }
        keys[window] = key;
        return key;
    };
    for (QWidget* window : windows) keyOf(window, keyOf, 0);
    std::stable_sort(windows.begin(), windows.end(), [&](const QWidget* a, const QWidget* b) {
        const Key& ka = keys[a];
        const Key& kb = keys[b];
        return ka != kb ? ka < kb : place[a] < place[b];
    });
    return windows;
}

bool isWindowUncovered(const QWidget* window) {
    if (!isWindowOnScreen(window)) return false;
    const QWidget* top = window->window();
    const std::vector<QWidget*> order = programWindowsFromBottomToTop();
    auto it = std::find(order.begin(), order.end(), top);
    if (it == order.end()) return true;
    const QRect frame = top->frameGeometry();
    for (++it; it != order.end(); ++it)
        if (isWindowOnScreen(*it) && (*it)->frameGeometry().intersects(frame)) return false;
    return true;
}

void raiseProgramWindow(QWidget* window) {
    if (!window) return;
    window->raise();
    if (auto* recorder = WindowOrderRecorder::shared()) recorder->moveToTop(window);
}

void bringWindowForward(QWidget* window) {
    if (!window) return;
    if (window->isMinimized()) restore(window);
    else window->show();
    raiseProgramWindow(window);
    window->activateWindow();
}

void hideProgramWindows() {
    if (auto* recorder = WindowOrderRecorder::shared()) recorder->forgetWayBack();
    auto& put = putAway();
    // What an earlier Hide put away and the user left minimised stays
    // remembered: it comes back with the rest, below what this Hide finds.
    std::erase_if(put.windows, [](const QPointer<QWidget>& each) { return !each || !each->isMinimized(); });
    std::vector<QWidget*> windows;
    for (QWidget* window : programWindowsFromBottomToTop())
        if (isHideable(window)) windows.push_back(window);
    if (windows.empty()) return;
    QWidget* active = QApplication::activeWindow();
    put.focus = active && std::find(windows.begin(), windows.end(), active) != windows.end() ? active : nullptr;
    for (QWidget* window : windows) {
        put.windows.emplace_back(window);
        window->installEventFilter(UnhideWhenOneComesBack::shared());
    }
    for (QWidget* window : windows) window->showMinimized();
}

bool unhideProgramWindows() { return bringBackAfterRestoreOf(nullptr); }

namespace {

bool bringBackAfterRestoreOf(QWidget* restoredFirst) {
    // Taken first: each restore below reports back through the watcher.
    const PutAway put = std::exchange(putAway(), PutAway());
    std::vector<QWidget*> windows;
    for (const QPointer<QWidget>& window : put.windows) {
        if (!window) continue;
        window->removeEventFilter(UnhideWhenOneComesBack::shared());
        // Closed since the Hide: it stays closed.
        if (window->isVisible()) windows.push_back(window);
    }
    if (windows.empty()) return false;
    // In the order they lay, each raised in turn, so that the last lies on
    // top; an alert that waits on the whole program above all of them.
    std::stable_partition(windows.begin(), windows.end(),
                          [](const QWidget* window) { return window->windowModality() != Qt::ApplicationModal; });
    bool any = false;
    for (QWidget* window : windows) {
        if (window->isMinimized()) {
            restore(window);
            any = true;
        }
        raiseProgramWindow(window);
    }
    // The focus where it was, unless something waits for an answer on that
    // window: then that takes it, as it would have.
    QWidget* focus = isWindowOnScreen(put.focus) ? put.focus.data() : windows.back();
    if (QWidget* modal = QApplication::activeModalWidget(); modal && isWindowOnScreen(modal) && blocks(modal, focus))
        focus = modal;
    focus->activateWindow();
    if (auto* recorder = WindowOrderRecorder::shared()) recorder->awaitActivationAfterWayBack(windows, focus, restoredFirst);
    return any;
}

}  // namespace
