#pragma once

#include <QPoint>
#include <optional>

class QWidget;

// Whether the pointer (global position; the real cursor when not given) lies
// inside the view: never for a view that is not shown.
bool isMouseOverViewBounds(const QWidget* view, std::optional<QPoint> globalMouse = std::nullopt);
// The same, and inside the visible part of the scroll area that holds the
// view, so that a row scrolled out of sight never counts as hovered.
bool isMouseOverView(const QWidget* view, std::optional<QPoint> globalMouse = std::nullopt);
