#pragma once

#include <QRect>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "ui-kit/PressDragGesture.h"

class QScreen;

// The window style bits the windows use, by their macOS values.
enum WindowStyleMask : uint64_t {
    kWindowStyleMaskBorderless = 0,
    kWindowStyleMaskTitled = 1 << 0,
    kWindowStyleMaskClosable = 1 << 1,
    kWindowStyleMaskMiniaturizable = 1 << 2,
    kWindowStyleMaskResizable = 1 << 3,
    kWindowStyleMaskFullScreen = 1 << 14,
    kWindowStyleMaskFullSizeContentView = 1 << 15,
};

// A window that draws its own title area: the window system gives it no
// frame and no buttons, whatever its style mask; the mask tells which
// buttons of its own a subclass shows (none when borderless). A drag that
// starts on any background that allows it (mouseDownCanMoveWindow) moves
// the window through the window system, once the pointer has travelled the
// drag distance with the button held (a click moves nothing), and the
// frames it is given stay on the usable area of its screen.
class DraggableWindow : public QWidget {
    Q_OBJECT
public:
    // A subclass passes the mask it was designed with; 0 is borderless.
    explicit DraggableWindow(uint64_t customStyleMask = kWindowStyleMaskBorderless, QWidget* parent = nullptr);

    uint64_t customStyleMask() const { return m_customStyleMask; }
    // The mask now: the custom one, with the full-screen bit while in full screen.
    uint64_t styleMask() const;
    bool isBorderless() const { return m_customStyleMask == kWindowStyleMaskBorderless; }
    bool isMovable() const { return true; }
    bool isMovableByWindowBackground() const { return true; }
    bool canBecomeKeyWindow() const { return true; }
    bool canBecomeMainWindow() const { return true; }

    // A frame (Qt screen coordinates) kept on the screen's available area
    // (fitFrameIntoArea, with the window's minimum size): moved into it, and
    // larger than it, shrunk to it down to that minimum. In full screen, or
    // without a screen, it is returned as given. `available` stands for the
    // screen's area (tests).
    QRect constrainFrameRect(const QRect& frame, std::optional<QRect> available) const;
    QRect constrainFrameRectToScreen(const QRect& frame, const QScreen* screen = nullptr) const;
    // Moves and sizes the window to the constrained frame.
    void setFrame(const QRect& frame);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Hands the move to the window system; tests replace it.
    virtual void startWindowMove();

private:
    uint64_t m_customStyleMask;
    PressDragGesture m_moveGesture;
};

// A window without a title bar that still takes keyboard focus and becomes
// main: every Qt window can, so it only names the kind.
class NSWindowKeyMainAcceptable : public QWidget {
    Q_OBJECT
public:
    explicit NSWindowKeyMainAcceptable(QWidget* parent = nullptr) : QWidget(parent, Qt::Window) {}
    bool canBecomeKeyWindow() const { return true; }
    bool canBecomeMainWindow() const { return true; }
};

// Whether the window of `widget` is in full screen.
bool hasFullScreenMask(const QWidget* widget);
