#pragma once

#include <QPointF>
#include <string_view>

#include <optional>

class QPainter;

// How the up-pointing image is laid between two points: stretched to
// `length` and turned by `rotationDegrees` (counter-clockwise, y upwards)
// about the start point. Nothing for equal points.
struct ArrowPlacement {
    float length = 0;
    float rotationDegrees = 0;
};
std::optional<ArrowPlacement> arrowPlacement(QPointF start, QPointF end);

// Draws the named stretchable arrow image, which points up, rotated and
// stretched so that its bottom edge is centred on `start` and its top edge
// on `end`; only its height stretches. Points are in the macOS coordinates
// of a view `viewHeight` high (origin bottom-left, y upwards). Nothing is
// drawn for equal points or when no image has that name.
void drawArrowWithStratchableImageName(QPainter& painter, double viewHeight, std::string_view imageName, QPointF start,
                                       QPointF end);
