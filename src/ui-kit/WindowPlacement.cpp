#include "ui-kit/WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QVariant>
#include <QScreen>
#include <QWindow>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "ui-kit/ProgramWindows.h"
#include "ui-kit/ScreenArea.h"

namespace {
// Room kept for the title bar, which the window's own geometry leaves out.
constexpr int kTitleBarRoom = 30;

// One axis: the length within the area's, not below the minimum; the start
// inside the area, at the area's start where the length does not fit.
std::pair<int, int> fitSpan(int start, int length, int minimum, int areaStart, int areaLength) {
    const int fitted = std::max(minimum, std::min(length, areaLength));
    const int lastStart = std::max(areaStart, areaStart + areaLength - fitted);
    return {std::clamp(start, areaStart, lastStart), fitted};
}
}  // namespace

QRect fitFrameIntoArea(const QRect& frame, const QSize& minimum, const QRect& area) {
    if (area.isEmpty()) return frame;
    const auto [left, width] = fitSpan(frame.left(), frame.width(), minimum.width(), area.left(), area.width());
    const auto [top, height] = fitSpan(frame.top(), frame.height(), minimum.height(), area.top(), area.height());
    return {left, top, width, height};
}

QRect availableAreaOf(const QScreen* screen) { return screen ? screen->availableGeometry() : QRect(); }

void placeNewWindowOverActiveWindow(QWidget* window) {
    if (!window) return;
    QWidget* active = QApplication::activeWindow();
    if (active == window) active = nullptr;
    QScreen* screen = active ? active->screen() : QGuiApplication::primaryScreen();
    const QRect area = availableAreaOf(screen);
    // The frame the window manager adds, where it is known already (a
    // window shown before): placed and kept on the screen whole. move()
    // places a window's frame, not its inside.
    const QRect inside = window->geometry();
    const QRect outside = window->frameGeometry();
    const int titleBar = std::max(inside.top() - outside.top(), 0);
    QRect frame(QPoint(), outside.size().expandedTo(window->size()));
    if (active)
        frame.moveCenter(active->frameGeometry().center());
    else if (area.isValid())
        frame.moveCenter(area.center());
    // Only moved: a window placed this way keeps its size.
    const int roomAbove = std::max(kTitleBarRoom - titleBar, 0);
    window->move(fitFrameIntoArea(frame, frame.size(), area.adjusted(0, roomAbove, 0, 0)).topLeft());
}

namespace {

// The usable area of the screen a window lies on (the one that holds its
// middle), where its sheets must lie.
QRect areaOfWindowsScreen(const QWidget* window) {
    return availableScreenAreaAt(window->frameGeometry().center());
}

// Moves (and, larger than the area, shrinks down to its least size) a
// sheet whose frame with `margins` around it would stand at `frame`, so that
// the frame lies wholly on `area`.
void fitSheetIntoArea(QWidget* sheet, const QRect& frame, const QSize& margins, const QRect& area) {
    const QSize least = sheet->minimumSizeHint().expandedTo(sheet->minimumSize()) + margins;
    const QRect fitted = fitFrameIntoArea(frame, least, area);
    // A shown sheet that already fits stays as it is; one not yet shown is
    // always placed (else it would be centred again as it shows).
    if (sheet->isVisible() && fitted == frame) return;
    if (fitted.size() != frame.size()) sheet->resize(fitted.size() - margins);
    sheet->move(fitted.topLeft());
}

// Keeps a shown sheet's whole frame on its area: the frame a window manager
// adds is known only after the window shows, and may then reach past the
// area's edge. Acts when the frame's margins change (not when the user
// drags the sheet), and goes with the sheet.
class SheetAreaKeeper final : public QObject {
public:
    SheetAreaKeeper(QWidget* sheet, QWidget* host) : QObject(sheet), m_sheet(sheet), m_host(host) {
        sheet->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_sheet && m_sheet->isVisible() &&
            (event->type() == QEvent::Show || event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
            const QSize margins = m_sheet->frameGeometry().size() - m_sheet->size();
            if (event->type() == QEvent::Show || margins != m_margins) {
                m_margins = margins;
                keepOnArea();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void keepOnArea() {
        const QRect frame = m_sheet->frameGeometry();
        fitSheetIntoArea(m_sheet, frame, frame.size() - m_sheet->size(),
                         areaOfWindowsScreen(m_host ? m_host.data() : m_sheet));
    }

    QWidget* m_sheet;
    QPointer<QWidget> m_host;
    QSize m_margins{-1, -1};
};

// The program's modal windows (alerts, sheets and panels waiting for their
// answer) and what they block, kept by one watcher for them all. Whenever a
// window the user cannot act in becomes active (a click on it, the window
// manager bringing it forward), the modal windows that block it come back
// above it in the order they came, the newest on top with the focus; when
// one is answered, the next newest takes the focus. Only a window that
// nothing blocks is ever brought forward, the one the toolkit itself hands
// the focus on to from the windows it blocks, so the two always agree on
// the window in front: no window raises another that raises it back.
// Main thread only; goes with the application object.
class ModalWindowsKeeper final : public QObject {
public:
    static ModalWindowsKeeper* shared() {
        static QPointer<ModalWindowsKeeper> keeper;
        if (!keeper && QCoreApplication::instance()) keeper = new ModalWindowsKeeper(QCoreApplication::instance());
        return keeper;
    }

    // A modal window about to show (or shown by other means, found as it
    // blocks others): followed from now on, the newest.
    void add(QWidget* modal) {
        if (modal && !isRemembered(modal)) remember(modal);
    }

    // The modal windows that wait, the oldest first.
    std::vector<QWidget*> waiting() const {
        std::vector<QWidget*> windows;
        for (auto it = m_modals.rbegin(); it != m_modals.rend(); ++it)
            if (*it && (*it)->isVisible() && (*it)->windowModality() != Qt::NonModal) windows.push_back(*it);
        return windows;
    }

    // Brings what blocks `window` forward (for none: every modal window
    // that waits): each above the window it hangs from, in the order they
    // came, the front one last, with the focus. Whether anything came.
    bool bringForwardOver(QWidget* window) {
        QWidget* front = frontFor(window);
        if (!front) return false;
        for (QWidget* modal : waiting()) {
            if (modal == front || (window && !blocks(modal, window) && !blocks(front, modal))) continue;
            if (QWidget* below = hostOf(modal)) raiseProgramWindow(below);
            raiseProgramWindow(modal);
        }
        if (QWidget* below = hostOf(front)) {
            if (below->isMinimized()) below->setWindowState(below->windowState() & ~Qt::WindowMinimized);
            raiseProgramWindow(below);
        }
        // Back from minimised too: raised there, the user would see nothing
        // and the window would not answer.
        bringWindowForward(front);
        return true;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        switch (type) {
            case QEvent::MouseButtonPress:
            case QEvent::KeyPress:
                // The user acts: what follows is his doing, not an answer to ours.
                if (event->spontaneous()) m_broughtUnasked = 0;
                break;
            case QEvent::Show:
            case QEvent::Hide:
                // Of the modal windows it follows, found by their address.
                if (!event->spontaneous()) modalShownOrHidden(watched, type == QEvent::Show);
                break;
            case QEvent::WindowBlocked:
            case QEvent::WindowUnblocked:
                if (QWidget* window = programWindowHandedToFilter(watched)) {
                    window->setProperty(kBlockedProperty, type == QEvent::WindowBlocked);
                    // What blocks it shows now, whoever opened it.
                    if (type == QEvent::WindowBlocked) add(QApplication::activeModalWidget());
                }
                break;
            case QEvent::WindowActivate:
                if (programWindowHandedToFilter(watched)) settleLater();
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    explicit ModalWindowsKeeper(QObject* parent) : QObject(parent) {
        QCoreApplication::instance()->installEventFilter(this);
        // Shown before the keeper: the toolkit's front one newest.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowModality() != Qt::NonModal) remember(window);
        if (QWidget* front = QApplication::activeModalWidget()) remember(front);
    }

    void modalShownOrHidden(const QObject* watched, bool shown) {
        QWidget* modal = nullptr;
        for (const QPointer<QWidget>& each : m_modals)
            if (each && static_cast<const QObject*>(each.data()) == watched) modal = each;
        if (!modal) return;
        if (shown) {
            remember(modal);
            ++m_shown;
        } else {
            // Answered: the next newest takes the focus where the window
            // system gives it to none, or to a window that waits on another.
            settleLater();
        }
        m_broughtUnasked = 0;
    }

    // Once the window system's handling of the event is over, so that its
    // own order of events does not undo what is done here; one at a time.
    // A modal window shown meanwhile takes the focus by itself: what was
    // pending before it is left undone.
    void settleLater() {
        if (m_settlePending || waiting().empty()) return;
        m_settlePending = true;
        QMetaObject::invokeMethod(
            this,
            [this, shown = m_shown] {
                m_settlePending = false;
                if (shown == m_shown) settle();
            },
            Qt::QueuedConnection);
    }

    void settle() {
        if (waiting().empty()) return;
        QWidget* active = QApplication::activeWindow();
        // The user may act in the active window: nothing to do.
        if (active && !isBlocked(active)) return;
        // Bounded, whatever a window manager does: one that kept handing
        // the focus back to a window that waits on another would otherwise
        // be answered as often as it did.
        if (m_broughtUnasked >= kMostBroughtUnasked) return;
        ++m_broughtUnasked;
        bringForwardOver(active);
    }

    // The modal window to bring forward over `window` (none: over the whole
    // program): the one that blocks it, or if that one waits on another in
    // turn, the one that blocks that one, and so on to one that nothing
    // blocks. None when nothing blocks the window.
    QWidget* frontFor(QWidget* window) const {
        const std::vector<QWidget*> modals = waiting();
        if (modals.empty()) return nullptr;
        QWidget* toolkitFront = QApplication::activeModalWidget();
        if (toolkitFront && !toolkitFront->isVisible()) toolkitFront = nullptr;
        if (!window) return toolkitFront ? toolkitFront : modals.back();
        if (!isBlocked(window)) return nullptr;
        QWidget* at = window;
        for (size_t step = 0; step <= modals.size(); ++step) {
            QWidget* blocker = blockerOf(at, modals);
            if (!blocker) break;
            if (!isBlocked(blocker)) return blocker;
            at = blocker;
        }
        return toolkitFront;
    }

    // The newest modal window that blocks `window`; for a modal window,
    // only one that came after it can.
    static QWidget* blockerOf(const QWidget* window, const std::vector<QWidget*>& modals) {
        for (auto it = modals.rbegin(); it != modals.rend() && *it != window; ++it)
            if (blocks(*it, window)) return *it;
        return nullptr;
    }

    // Whether the window system lets the user act in `window`, as the
    // toolkit last said; for a window it said nothing of (shown before the
    // keeper), whether a modal window that waits blocks it.
    bool isBlocked(QWidget* window) const {
        const QVariant said = window->property(kBlockedProperty);
        if (said.isValid()) return said.toBool();
        const std::vector<QWidget*> modals = waiting();
        return blockerOf(window, modals) != nullptr;
    }

    // Whether `modal` keeps `window` from taking the focus, as the toolkit
    // decides it: an application-modal window keeps every window but its
    // own; a window-modal one the windows it hangs from and theirs.
    static bool blocks(const QWidget* modal, const QWidget* window) {
        if (!modal || !window || modal == window || owns(modal, window)) return false;
        if (modal->windowModality() == Qt::ApplicationModal) return true;
        for (const QWidget* up = hostOf(modal); up; up = hostOf(up))
            for (const QWidget* mine = window; mine; mine = hostOf(mine))
                if (mine == up) return true;
        return false;
    }

    static bool owns(const QWidget* modal, const QWidget* window) {
        for (const QWidget* up = hostOf(window); up; up = hostOf(up))
            if (up == modal) return true;
        return false;
    }

    static QWidget* hostOf(const QWidget* window) { return windowKeptBelow(window); }

    void remember(QWidget* modal) {
        forget(modal);
        m_modals.insert(m_modals.begin(), modal);
    }
    void forget(QWidget* modal) {
        std::erase_if(m_modals, [modal](const QPointer<QWidget>& each) { return !each || each == modal; });
    }
    bool isRemembered(QWidget* window) const {
        return std::find(m_modals.begin(), m_modals.end(), window) != m_modals.end();
    }

    static constexpr const char* kBlockedProperty = "brisqoBlockedByModal";
    static constexpr int kMostBroughtUnasked = 8;

    // Newest first.
    std::vector<QPointer<QWidget>> m_modals;
    bool m_settlePending = false;
    // Modal windows shown so far.
    uint64_t m_shown = 0;
    int m_broughtUnasked = 0;
};

}  // namespace

void keepAboveWindowsItBlocks(QWidget* modal) {
    if (auto* keeper = ModalWindowsKeeper::shared()) keeper->add(modal);
}

std::vector<QWidget*> modalWindowsWaiting() {
    auto* keeper = ModalWindowsKeeper::shared();
    return keeper ? keeper->waiting() : std::vector<QWidget*>();
}

bool bringModalWindowsForward() {
    auto* keeper = ModalWindowsKeeper::shared();
    return keeper && keeper->bringForwardOver(nullptr);
}

namespace {

enum class OverHost { hangingFromTop, centred };

void placeOverWindow(QWidget* sheet, QWidget* host, OverHost how, int offset) {
    if (!sheet) return;
    QWidget* top = host ? host->window() : nullptr;
    // Its own size, or the one its content asks for.
    if (!sheet->testAttribute(Qt::WA_Resized)) sheet->adjustSize();
    const QSize size = sheet->size();
    QRect frame(QPoint(), size);
    QRect area;
    if (top) {
        if (how == OverHost::centred) {
            frame.moveCenter(top->frameGeometry().center());
        } else {
            const QPoint topCentre = top->mapToGlobal(QPoint(top->width() / 2, offset));
            frame.moveTopLeft(QPoint(topCentre.x() - size.width() / 2, topCentre.y()));
        }
        area = areaOfWindowsScreen(top);
    } else {
        QWidget* active = QApplication::activeWindow();
        if (active == sheet) active = nullptr;
        area = active ? areaOfWindowsScreen(active) : availableAreaOf(QGuiApplication::primaryScreen());
        if (active)
            frame.moveCenter(active->frameGeometry().center());
        else if (area.isValid())
            frame.moveCenter(area.center());
    }
    fitSheetIntoArea(sheet, frame, QSize(), area);
    new SheetAreaKeeper(sheet, top);
}

}  // namespace

void placeSheetOverWindow(QWidget* sheet, QWidget* host, int offset) {
    placeOverWindow(sheet, host, OverHost::hangingFromTop, offset);
}

void placeModalPanelOverWindow(QWidget* panel, QWidget* host) { placeOverWindow(panel, host, OverHost::centred, 0); }
