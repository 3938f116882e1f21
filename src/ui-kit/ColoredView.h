#pragma once

#include <QWidget>
#include <optional>

#include "ui-kit/Color.h"

// A view filled with one colour, or drawing nothing of its own without one.
// It fills exactly the rectangle it is asked to draw. Setting the colour does
// not redraw by itself; the owner asks for that.
class ColoredView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    const std::optional<Color>& backgoundColor() const { return m_backgoundColor; }
    void setBackgoundColor(std::optional<Color> color) { m_backgoundColor = color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<Color> m_backgoundColor;
};
