#pragma once

#include <QPointF>
#include <QSizeF>
#include <QWidget>
#include <optional>
#include <string>

// A view that draws the stretchable hint arrow between two points of its
// own bounds (macOS coordinates, y upwards); this one from its lower-left
// to its upper-right corner. The image size is looked up once and kept.
class BaseArrowView : public QWidget {
    Q_OBJECT
public:
    // The size used when the image is missing.
    static constexpr double kMissingImageSide = 20;

    explicit BaseArrowView(QWidget* parent = nullptr);

    QSizeF imageSize() const;
    void setImageSize(QSizeF size) { m_imageSize = size; }
    virtual QPointF arrowStartPoint() const;
    virtual QPointF arrowEndPoint() const;
    virtual std::string arrowImageName() const { return "overlay_stretch_arrow"; }
    // The natural size.
    virtual QSizeF intrinsicContentSize() const;
    QSize sizeHint() const override;

protected:
    // Half of a length brought to a whole number, halves away from zero.
    static double roundedHalf(double length);
    void paintEvent(QPaintEvent* event) override;

private:
    mutable std::optional<QSizeF> m_imageSize;
};
