#include "helper/GrayTextButton.h"

#include <QPainter>
#include <QStyleOptionButton>

GrayTextButton::GrayTextButton(const QString& title, QWidget* parent) : QPushButton(title, parent) {
    setColor(grayColor());
}

void GrayTextButton::setColor(const Color& color) {
    m_color = color.toQColor();
    update();
}

void GrayTextButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
    painter.setPen(m_color);
    painter.setFont(font());
    // A positive baseline offset raises the title, as it does for the kit's
    // buttons: 2 points above the button's own centring.
    painter.drawText(rect().translated(0, -2), Qt::AlignCenter, text());
}
