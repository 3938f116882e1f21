/*
 * Builds the main window from a content view, an optional in-window menu bar and four hidden
 * resize strips, all placed together by layoutContent, which every change of size, menu bar, sheet
 * offset, resizability or full-screen state calls again. An event filter on the menu bar feeds
 * menuBarHeightMayHaveChanged, which reapplies the size limits and changes the window's height so
 * the content's height stays as it was. Each resize while shown restarts a quiet timer whose
 * callback emits the end of a live resize. Window-state changes are compared with the last stored
 * state so that each signal marks a transition, and key presses become signals.
 */
#include "shell/MainDraggableWindow.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWindow>
#include <functional>

#include "ui-kit/AlertPresenter.h"
#include "ui-kit/PressDragGesture.h"

namespace {

// A strip along one edge of the window; a drag that starts on it hands the
// resize to the window system once the pointer has travelled the drag
// distance with the button held, so a click resizes nothing.
class ResizeEdge final : public QWidget {
public:
    // The object name carries the edge flag's integer value, so each of the four strips has its
    // own name.
    ResizeEdge(Qt::Edges edges, QWidget* parent, std::function<void(Qt::Edges)> startResize)
        : QWidget(parent), m_edges(edges), m_startResize(std::move(startResize)) {
        setObjectName(QStringLiteral("resizeEdge%1").arg(int(edges)));
        // A strip on the left or right edge gets the horizontal cursor; a top or bottom strip gets
        // the vertical one.
        setCursor(edges & (Qt::LeftEdge | Qt::RightEdge) ? Qt::SizeHorCursor : Qt::SizeVerCursor);
        // The strip's background is not painted for it, so it adds nothing visible over the
        // content beneath.
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Accepting the press keeps it from propagating to the window beneath the strip.
        event->accept();
        m_gesture.press(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        event->accept();
        // Accepting each move also keeps it from the window; the resize is handed over only when
        // the gesture reports that the drag has begun.
        if (m_gesture.moveStartsDrag(event)) m_startResize(m_edges);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        // Release ends the gesture, so the next press starts a fresh one.
        m_gesture.release();
    }

private:
    Qt::Edges m_edges;
    std::function<void(Qt::Edges)> m_startResize;
    PressDragGesture m_gesture;
};

// Alt, Shift, Control and Meta report flagsChanged on both press and release instead of going out
// as key signals.
bool isModifierKey(int key) {
    return key == Qt::Key_Alt || key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta;
}

// The pause after the last size change that ends a live resize.
constexpr double kLiveResizeQuiet = 0.3;

}  // namespace

MainWindowContentView::MainWindowContentView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MainWindowContentView"));
}

// The strips are created after the content view, so they sit above it. m_edges keeps the order
// left, right, top, bottom, and layoutContent relies on that order when it places them by index.
MainDraggableWindow::MainDraggableWindow() : DraggableWindow(kMainWindowStyleMask) {
    m_contentView = new MainWindowContentView(this);
    const auto startResize = [this](Qt::Edges edges) { startWindowResize(edges); };
    m_edges = {new ResizeEdge(Qt::LeftEdge, this, startResize), new ResizeEdge(Qt::RightEdge, this, startResize),
               new ResizeEdge(Qt::TopEdge, this, startResize), new ResizeEdge(Qt::BottomEdge, this, startResize)};
    // The strips stay hidden until layoutContent decides, from m_resizable and the full-screen
    // state, whether they should show.
    for (QWidget* edge : m_edges) edge->hide();
    // Seeding the last state lets the first WindowStateChange be compared with the window's real
    // starting state.
    m_lastState = windowState();
}

void MainDraggableWindow::startWindowResize(Qt::Edges edges) {
    // Before the native window exists there is no handle, and the drag then resizes nothing.
    if (QWindow* handle = windowHandle()) handle->startSystemResize(edges);
}

void MainDraggableWindow::setMenuBar(QMenuBar* menuBar) {
    // Handing over a different bar deletes the old one. Handing over the same bar again keeps it.
    // The QPointer is already null if the old bar was deleted elsewhere.
    if (m_menuBar && m_menuBar != menuBar) delete m_menuBar.data();
    m_menuBar = menuBar;
    if (m_menuBar) {
        // Reparenting makes the window the bar's owner and puts it inside the window's area.
        m_menuBar->setParent(this);
        m_menuBar->show();
        m_menuBar->installEventFilter(this);
    }
    // Called for a null bar too, so that removing the bar drops its height to 0 and shrinks the
    // window to match.
    menuBarHeightMayHaveChanged();
}

int MainDraggableWindow::menuBarHeight() const { return m_menuBarHeight; }

bool MainDraggableWindow::eventFilter(QObject* watched, QEvent* event) {
    // Menus added later may change the bar's height: the content keeps its size.
    if (watched == m_menuBar && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::ActionAdded ||
                                 event->type() == QEvent::ActionRemoved || event->type() == QEvent::FontChange))
        menuBarHeightMayHaveChanged();
    // The filter only watches: every event still reaches the bar.
    return DraggableWindow::eventFilter(watched, event);
}

void MainDraggableWindow::menuBarHeightMayHaveChanged() {
    // A native bar is drawn by the desktop, so it takes no room in the window and counts as height
    // 0.
    const int height = (!m_menuBar || m_menuBar->isNativeMenuBar()) ? 0 : m_menuBar->sizeHint().height();
    if (height == m_menuBarHeight) return;
    // The content height is taken with the old bar height before it is replaced. With a window 600
    // tall and a bar of 24, the content is 576; a new bar of 30 gives a frame 606 tall.
    const int contentHeight = this->height() - m_menuBarHeight;
    m_menuBarHeight = height;
    // The limits are reapplied before the frame changes, so the new height fits minimum and
    // maximum values that already include the new bar.
    applySizeLimits();
    // The window grows or shrinks at its bottom, and stays on the screen.
    setFrame(QRect(geometry().topLeft(), QSize(width(), contentHeight + height)));
    layoutContent();
}

void MainDraggableWindow::setContentSheetOffset(int offset) {
    m_contentSheetOffset = offset;
    layoutContent();
}

void MainDraggableWindow::setResizable(bool resizable) {
    m_resizable = resizable;
    layoutContent();
}

uint64_t MainDraggableWindow::currentStyleMask() const {
    // The resizable bit is added to the base mask only while setResizable(true) is in force.
    return styleMask() | (m_resizable ? uint64_t(kWindowStyleMaskResizable) : 0);
}

void MainDraggableWindow::setContentMinSize(QSize size) {
    m_contentMin = size;
    applySizeLimits();
}

void MainDraggableWindow::setContentMaxSize(QSize size) {
    m_contentMax = size;
    applySizeLimits();
}

void MainDraggableWindow::applySizeLimits() {
    const int bar = menuBarHeight();
    // Window limits are the content limits plus the bar's height, so the content's own limits hold
    // whatever the bar takes.
    setMinimumSize(m_contentMin.width(), m_contentMin.height() + bar);
    // Both maxima are clamped to QWIDGETSIZE_MAX, so adding the bar to an unlimited content height
    // stays within the toolkit's range.
    setMaximumSize(std::min(QWIDGETSIZE_MAX, m_contentMax.width()),
                   std::min(QWIDGETSIZE_MAX, m_contentMax.height() + bar));
}

void MainDraggableWindow::raiseResizeEdges() {
    // Raising each strip puts it above its sibling widgets, so it gets presses over the content
    // and the menu bar. Bottom is raised last and top just before it, so where strips meet at a
    // corner, the top or bottom strip takes the press.
    for (QWidget* edge : m_edges) edge->raise();
}

void MainDraggableWindow::layoutContent() {
    const int bar = menuBarHeight();
    // The bar is placed only while it takes room in the window.
    if (m_menuBar && bar > 0) m_menuBar->setGeometry(0, 0, width(), bar);
    // Sheets hang below the in-window bar and then the content's own offset.
    setSheetOffset(this, bar + m_contentSheetOffset);
    m_contentView->setGeometry(0, bar, width(), height() - bar);
    const int w = kResizeEdgeWidth;
    // With the width of 4, the left strip covers x 0 to 3 at full height, and the right strip
    // starts at width() - 4.
    m_edges[0]->setGeometry(0, 0, w, height());
    m_edges[1]->setGeometry(width() - w, 0, w, height());
    m_edges[2]->setGeometry(0, 0, width(), w);
    m_edges[3]->setGeometry(0, height() - w, width(), w);
    // The strips are hidden while the window is full screen, even when it is resizable.
    const bool edgesOn = m_resizable && !windowState().testFlag(Qt::WindowFullScreen);
    for (QWidget* edge : m_edges) edge->setVisible(edgesOn);
    raiseResizeEdges();
}

void MainDraggableWindow::resizeEvent(QResizeEvent* event) {
    // The base class handles the event first, and only then is everything relaid out to the new
    // size.
    DraggableWindow::resizeEvent(event);
    layoutContent();
    if (isVisible()) {
        // The QPointer lets the callback do nothing if the window was destroyed before the pause
        // ended.
        QPointer<MainDraggableWindow> self = this;
        m_liveResizeEnd.start(kLiveResizeQuiet, [self] {
            if (!self) return;
            // Stopping the timer inside its own callback keeps it from firing again until the next
            // resize starts it.
            self->m_liveResizeEnd.stop();
            emit self->windowDidEndLiveResize();
        });
    }
}

void MainDraggableWindow::changeEvent(QEvent* event) {
    // Only WindowStateChange matters. m_lastState is updated before any signal goes out, so a
    // handler that reads state sees the new one.
    DraggableWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    const Qt::WindowStates now = windowState();
    const Qt::WindowStates before = m_lastState;
    m_lastState = now;
    // Each signal needs its flag to have flipped, so a state change that leaves the minimized flag
    // as it was emits nothing about minimizing.
    if (now.testFlag(Qt::WindowMinimized) && !before.testFlag(Qt::WindowMinimized)) emit windowDidMiniaturize();
    if (!now.testFlag(Qt::WindowMinimized) && before.testFlag(Qt::WindowMinimized)) emit windowDidDeminiaturize();
    if (now.testFlag(Qt::WindowFullScreen) && !before.testFlag(Qt::WindowFullScreen)) {
        // Relaying out before the signal hides the resize strips for full screen. Leaving full
        // screen does the same and shows them again if resizable.
        layoutContent();
        emit windowDidEnterFullScreen();
    }
    if (!now.testFlag(Qt::WindowFullScreen) && before.testFlag(Qt::WindowFullScreen)) {
        layoutContent();
        emit windowDidExitFullScreen();
    }
}

bool MainDraggableWindow::event(QEvent* event) {
    // The toolkit sends this event when the window moves to another screen. The event still goes
    // on to the base class.
    if (event->type() == QEvent::ScreenChangeInternal)
        emit windowDidChangeBackingProperties();
    return DraggableWindow::event(event);
}

void MainDraggableWindow::keyPressEvent(QKeyEvent* event) {
    // Every key press is accepted and turned into exactly one signal, with Escape as the cancel
    // operation and any other non-modifier key reported by its Qt key code.
    event->accept();
    if (isModifierKey(event->key()))
        emit flagsChanged();
    else if (event->key() == Qt::Key_Escape)
        emit cancelOperation();
    else
        emit keyDown(event->key());
}

// Releases of keys other than modifiers go to the base class and produce no signal here.
void MainDraggableWindow::keyReleaseEvent(QKeyEvent* event) {
    if (isModifierKey(event->key()))
        emit flagsChanged();
    else
        DraggableWindow::keyReleaseEvent(event);
}
