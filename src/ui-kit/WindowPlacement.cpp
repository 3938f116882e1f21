#include "ui-kit/WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>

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

// Keeps a modal alert or panel above the windows it blocks until it is
// answered: when one of them becomes active (a click on it, the window
// manager bringing it forward), the alert comes back above it and takes the
// focus, so that it is never left behind a window that waits for it.
// `blocked` is the window a sheet blocks; none: every window (an
// application-modal alert). Goes with the alert.
class ModalAboveKeeper final : public QObject {
public:
    ModalAboveKeeper(QWidget* modal, QWidget* blocked) : QObject(modal), m_modal(modal), m_blocked(blocked) {
        if (blocked)
            blocked->installEventFilter(this);
        else
            qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate && !m_pending && m_modal->isVisible()) {
            // Installed on the whole application, it is handed objects that
            // are not the program's own: only a window of the program is read.
            QWidget* window = programWindowHandedToFilter(watched);
            if (window && blocks(window) && !coveredByAnotherModal()) {
                m_pending = true;
                // After the activation has been handled, so that the
                // window system's own order of events does not undo it.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        m_pending = false;
                        if (!m_modal->isVisible()) return;
                        // Back from minimised too: raised there, the user
                        // would see nothing and the window would not answer.
                        bringWindowForward(m_modal);
                    },
                    Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool blocks(const QWidget* window) const {
        if (m_blocked) return window == m_blocked;
        // Application-modal: every window but the alert and what it owns.
        return window != m_modal && !m_modal->isAncestorOf(window);
    }
    // Another modal window shown after this one (a sheet of the alert, a
    // later application-modal alert) is the one to bring forward.
    bool coveredByAnotherModal() const {
        QWidget* top = QApplication::activeModalWidget();
        if (!top || top == m_modal) return false;
        if (top->windowModality() == Qt::ApplicationModal) return true;
        QWidget* over = top->parentWidget() ? top->parentWidget()->window() : nullptr;
        return over == m_modal || (m_blocked && over == m_blocked.data());
    }

    QWidget* m_modal;
    QPointer<QWidget> m_blocked;
    bool m_pending = false;
};

}  // namespace

void keepAboveWindowsItBlocks(QWidget* modal, QWidget* blocked) {
    if (modal) new ModalAboveKeeper(modal, blocked ? blocked->window() : nullptr);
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
