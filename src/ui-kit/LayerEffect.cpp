#include "ui-kit/LayerEffect.h"

#include <QPainter>
#include <QWidget>

// Starts at opacity 1 and scale 1, which draw the source as is.
LayerEffect::LayerEffect(QObject* parent) : QGraphicsEffect(parent) {}

void LayerEffect::setOpacity(qreal opacity) {
    // Equal values return early, which avoids needless repaints.
    if (opacity == m_opacity) return;
    m_opacity = opacity;
    update();
}

void LayerEffect::setScale(qreal scale) {
    if (scale == m_scale) return;
    m_scale = scale;
    // A scale above 1 enlarges the drawn area, so Qt must be told the bounding rect changed before
    // the repaint.
    updateBoundingRect();
    update();
}

QRectF LayerEffect::boundingRectFor(const QRectF& sourceRect) const {
    // Scales of 1 or less draw inside the source rect. Larger scales grow it about its centre,
    // e.g. 100x40 at 1.5 becomes 150x60 with the same centre.
    if (m_scale <= 1) return sourceRect;
    const QPointF c = sourceRect.center();
    return QRectF(c.x() - sourceRect.width() * m_scale / 2, c.y() - sourceRect.height() * m_scale / 2,
                  sourceRect.width() * m_scale, sourceRect.height() * m_scale);
}

void LayerEffect::draw(QPainter* painter) {
    if (m_opacity >= 1 && m_scale == 1) {
        drawSource(painter);
        return;
    }
    // Full transparency or a non-positive scale draws nothing at all.
    if (m_opacity <= 0 || m_scale <= 0) return;
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull()) return;
    painter->save();
    painter->setOpacity(painter->opacity() * m_opacity);
    // Scaling about the source's centre keeps it in place while it grows or shrinks.
    const QPointF centre = sourceBoundingRect(Qt::LogicalCoordinates).center();
    painter->translate(centre);
    painter->scale(m_scale, m_scale);
    painter->translate(-centre);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

LayerEffect* LayerEffect::of(QWidget* widget) {
    // Reuses the widget's LayerEffect if it has one; any other effect is replaced, and the widget
    // deletes the old effect.
    if (auto* effect = qobject_cast<LayerEffect*>(widget->graphicsEffect())) return effect;
    auto* effect = new LayerEffect;
    widget->setGraphicsEffect(effect);  // the widget owns it
    return effect;
}
