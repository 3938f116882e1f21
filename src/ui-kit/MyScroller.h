#pragma once

#include <QScrollBar>

// The narrow scroll bar of the lists: 5 points by the legacy measure and 11
// at every control size, which is how thick it is laid out.
class MyScroller : public QScrollBar {
    Q_OBJECT
public:
    using QScrollBar::QScrollBar;

    static int scrollerWidth() { return 5; }
    static int scrollerWidthForControlSize(int /*controlSize*/) { return 11; }
    // Only the class itself keeps overlay scroll bars, not its subclasses.
    virtual bool isCompatibleWithOverlayScrollers() const;

    QSize sizeHint() const override;
};
