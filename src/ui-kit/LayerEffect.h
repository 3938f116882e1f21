#pragma once

#include <QGraphicsEffect>

// Draws its widget with an opacity and a scale about the widget's centre at
// once: a widget carries one graphics effect, and a view may fade and grow
// together. Unchanged values draw the widget untouched.
class LayerEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit LayerEffect(QObject* parent = nullptr);

    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);
    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

    QRectF boundingRectFor(const QRectF& sourceRect) const override;

    // The widget's effect, created on first use (it replaces any other effect).
    static LayerEffect* of(QWidget* widget);

protected:
    void draw(QPainter* painter) override;

private:
    qreal m_opacity = 1;
    qreal m_scale = 1;
};
