/*
 * Replays the recorded elements in order onto a QPainterPath.
 */
#include "ui-kit/BezierPath.h"

std::optional<QPainterPath> BezierPath::quartzPath() const {
    if (m_elements.empty()) return std::nullopt;
    QPainterPath path;
    // This starts true, so a path with only moves, or one ending in closePath, is not closed
    // again. Any line or curve after the last close clears it, and then the final subpath is
    // closed at the end.
    bool closed = true;
    for (const auto& e : m_elements) {
        switch (e.type) {
            case ElementType::moveTo:
                path.moveTo(e.points[0]);
                break;
            case ElementType::lineTo:
                path.lineTo(e.points[0]);
                closed = false;
                break;
            case ElementType::curveTo:
                path.cubicTo(e.points[0], e.points[1], e.points[2]);
                closed = false;
                break;
            case ElementType::closePath:
                path.closeSubpath();
                closed = true;
                break;
        }
    }
    if (!closed) path.closeSubpath();
    return path;
}
