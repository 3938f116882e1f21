#pragma once

#include <QWidget>

// A blue arrow pointing left, drawn to fill the view: a head as high as the
// view and a shaft 8 points thick. Clicks pass through it.
class LeftArrowView : public QWidget {
    Q_OBJECT
public:
    explicit LeftArrowView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
