#pragma once

#include <QWidget>

// A background with a hairline along its top edge (black at 0.2 opacity); it
// fills nothing.
class BackgroundViewWithTopStroke : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};
