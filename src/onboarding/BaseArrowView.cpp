/*
 * Paints the stretchable arrow image between the start and end points a subclass supplies, and
 * turns the subclass's natural size into a whole-pixel size hint. The image's size is read on
 * first use and cached in a mutable member, unless setImageSize set one earlier.
 */
#include "onboarding/BaseArrowView.h"

#include <QImage>
#include <QPainter>
#include <cmath>

#include "onboarding/ArrowDrawing.h"
#include "ui-kit/ImageLibrary.h"

// Mouse events pass through the arrow to the widgets beneath it.
BaseArrowView::BaseArrowView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

QSizeF BaseArrowView::imageSize() const {
    if (!m_imageSize) {
        const QImage image = imageNamed(arrowImageName());
        // A null image counts as kMissingImageSide square, so the derived sizes never collapse to
        // zero.
        m_imageSize = image.isNull() ? QSizeF(kMissingImageSide, kMissingImageSide) : image.deviceIndependentSize();
    }
    return *m_imageSize;
}

double BaseArrowView::roundedHalf(double length) { return std::round(length / 2); }

QPointF BaseArrowView::arrowStartPoint() const { return QPointF(0, 0); }
QPointF BaseArrowView::arrowEndPoint() const { return QPointF(width(), height()); }

QSizeF BaseArrowView::intrinsicContentSize() const { return QSizeF(imageSize().width(), imageSize().width()); }

QSize BaseArrowView::sizeHint() const {
    const QSizeF size = intrinsicContentSize();
    // Rounds each side up, so a natural width of 30.2 asks for 31 pixels.
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void BaseArrowView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawArrowWithStratchableImageName(painter, height(), arrowImageName(), arrowStartPoint(), arrowEndPoint());
}
