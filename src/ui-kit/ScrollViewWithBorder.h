#pragma once

#include <QScrollArea>

// A scroll area with a 1-point border along the inside of its bounds in the
// selected-files separator colour; the content scrolls inside it.
class ScrollViewWithBorder : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollViewWithBorder(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
};
