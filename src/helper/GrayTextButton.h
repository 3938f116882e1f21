#pragma once

#include <QPushButton>

#include "ui-kit/Color.h"

// A flat button whose title is always drawn in the notification's grey,
// raised by a baseline offset of 2 points. The notification's own text
// buttons are the kit's helper-message pair; this class stays for any plain
// grey-titled button the window may need.
class GrayTextButton : public QPushButton {
    Q_OBJECT
public:
    explicit GrayTextButton(const QString& title, QWidget* parent = nullptr);
    static Color grayColor() { return Color::fromRgb255(76, 78, 84); }
    void setColor(const Color& color);
    QColor titleColor() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};
