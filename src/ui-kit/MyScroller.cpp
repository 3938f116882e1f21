/*
 * Implements the overlay check and a size hint whose thickness is the control-size width.
 */
#include "ui-kit/MyScroller.h"

#include <typeinfo>

// typeid of *this gives the dynamic type, so every subclass answers false.
bool MyScroller::isCompatibleWithOverlayScrollers() const { return typeid(*this) == typeid(MyScroller); }

QSize MyScroller::sizeHint() const {
    const QSize natural = QScrollBar::sizeHint();
    const int thickness = scrollerWidthForControlSize(0);
    return orientation() == Qt::Vertical ? QSize(thickness, natural.height()) : QSize(natural.width(), thickness);
}
