#pragma once

#include <QPainterPath>
#include <QPointF>
#include <optional>
#include <vector>

// A drawing path as the windows' artwork describes it: moves, lines, cubic
// curves and closes, in the drawing view's own coordinates.
class BezierPath {
public:
    enum class ElementType { moveTo, lineTo, curveTo, closePath };
    struct Element {
        ElementType type;
        QPointF points[3];  // curve: control 1, control 2, end; otherwise the point in [0]
    };

    void moveToPoint(QPointF p) { m_elements.push_back({ElementType::moveTo, {p}}); }
    void lineToPoint(QPointF p) { m_elements.push_back({ElementType::lineTo, {p}}); }
    void curveToPoint(QPointF end, QPointF control1, QPointF control2) {
        m_elements.push_back({ElementType::curveTo, {control1, control2, end}});
    }
    void closePath() { m_elements.push_back({ElementType::closePath, {}}); }
    const std::vector<Element>& elements() const { return m_elements; }

    // The same path for QPainter, with its last subpath closed when it was
    // left open; nothing for an empty path.
    std::optional<QPainterPath> quartzPath() const;

private:
    std::vector<Element> m_elements;
};
