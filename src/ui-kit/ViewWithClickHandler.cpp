/*
 * Accepts each press, so no parent gets it, and emits viewClicked.
 */
#include "ui-kit/ViewWithClickHandler.h"

#include <QMouseEvent>

void ViewWithClickHandler::mousePressEvent(QMouseEvent* event) {
    event->accept();
    emit viewClicked(this);
}
