#pragma once

#include <QWidget>

// Whether a press on a view may move its window. A DraggableWindow asks the
// nearest such view under the press; plain views leave the window movable.
class WindowDragPolicy {
public:
    virtual ~WindowDragPolicy() = default;
    virtual bool mouseDownCanMoveWindow() const = 0;
};

// A background that moves its window when dragged (the toolbar's).
class NSViewWindowDraggable : public QWidget, public WindowDragPolicy {
    Q_OBJECT
public:
    using QWidget::QWidget;
    bool mouseDownCanMoveWindow() const override { return true; }
};

// A background that never moves its window (the bottom bar's). It takes the
// press itself so that no view behind it starts a move.
class NSViewWindowNotDraggable : public QWidget, public WindowDragPolicy {
    Q_OBJECT
public:
    using QWidget::QWidget;
    bool mouseDownCanMoveWindow() const override { return false; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// Whether a press on `view` may move its window: the answer of the nearest
// view with a policy, from `view` up to its window; yes when none has one.
bool mouseDownCanMoveWindow(const QWidget* view);
