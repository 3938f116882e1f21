#pragma once

#include <optional>

#include "ui-kit/ColoredView.h"

// A coloured view with a cursor of its own, shown while the pointer is over
// it as long as cursor tracking is on (it starts on). A subclass may answer a
// fixed cursor by overriding associatedCursor().
class CursorAssociatedColorView : public ColoredView {
    Q_OBJECT
public:
    explicit CursorAssociatedColorView(QWidget* parent = nullptr);

    virtual std::optional<Qt::CursorShape> associatedCursor() const { return m_cursor; }
    void setAssociatedCursor(std::optional<Qt::CursorShape> cursor);

    // Whether the cursor is tracked. Switching on what is on, or off what is
    // off, changes nothing.
    bool pointingHandCursorEnabled() const { return m_cursorTracking; }
    void setPointingHandCursorEnabled(bool enabled);

    // Shows the cursor the view answers now (the pointer entering, or a change).
    void cursorUpdate();

protected:
    void enterEvent(QEnterEvent* event) override;

private:
    std::optional<Qt::CursorShape> m_cursor;
    bool m_cursorTracking = false;
};
