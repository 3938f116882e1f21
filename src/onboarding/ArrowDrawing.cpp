/*
 * Computes the length and turn of an arrow between two points, then draws a named upright image
 * stretched along that segment, mapping the view's y-up coordinates onto Qt's y-down painter.
 */
#include "onboarding/ArrowDrawing.h"

#include <QImage>
#include <QPainter>
#include <cmath>

#include "ui-kit/ImageLibrary.h"

std::optional<ArrowPlacement> arrowPlacement(QPointF start, QPointF end) {
    const float dx = float(end.x() - start.x());
    const float dy = float(end.y() - start.y());
    // Equal points give no direction, so no placement.
    if (dx == 0 && dy == 0) return std::nullopt;
    // The image points up, at 90 degrees, hence the subtraction; from (10, 0) to (10, 50) gives
    // length 50 and rotation 0, and to (60, 0) gives length 50 and -90, a quarter turn clockwise.
    return ArrowPlacement{std::hypot(dx, dy), std::atan2(dy, dx) * 180.0f / float(M_PI) - 90.0f};
}

void drawArrowWithStratchableImageName(QPainter& painter, double viewHeight, std::string_view imageName, QPointF start,
                                       QPointF end) {
    const auto placement = arrowPlacement(start, end);
    if (!placement) return;
    const float length = placement->length;
    const QImage image = imageNamed(imageName);
    // An unknown name yields a null image and nothing is drawn.
    if (image.isNull()) return;
    const double w = image.deviceIndependentSize().width();

    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The view's macOS coordinates, then the arrow's own frame along its length.
    painter.translate(0, viewHeight);
    painter.scale(1, -1);
    painter.translate(start);
    painter.rotate(placement->rotationDegrees);
    // Images stand upright in y-up space: their top row at the far end.
    painter.translate(0, length);
    painter.scale(1, -1);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    // The image keeps its own width centred on the axis; only its height stretches to the length.
    painter.drawImage(QRectF(-w / 2, 0, w, length), image);
    painter.restore();
}
