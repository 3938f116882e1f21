/*
 * Draws a translucent dimming layer with a thin white frame and cuts soft-edged rounded holes in
 * it at rectangles stored under string keys; the layer also takes every mouse and wheel event.
 * Each paint builds a new layer image. renderLayer makes a transparent image at the device pixel
 * ratio. drawRect fills it and draws the frame, then passes each stored rectangle to the hole
 * routines. Those routines grow the rectangle by kHoleMargin, keep it clear of the borders, flip
 * it from macOS to Qt coordinates and scale the pixels inside it down. Key presses become
 * character codes, and four keys ask the delegate to close the overlay.
 */
#include "onboarding/OverlayView.h"

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui-kit/ColorExtra.h"
#include "ui-kit/MacGeometry.h"

OverlayView::OverlayView(QWidget* parent) : QWidget(parent) {
    configure();
    setObjectName(QStringLiteral("OverlayView"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

void OverlayView::configure() {
    // Clears the stored rectangles and turns key handling on; the constructor calls it before
    // anything else.
    m_rectsToHighlightDict.clear();
    shouldKeyEventsBeHandled = true;
}

// Overwrites any rectangle already stored under the key. The map is ordered, so holes are cut in
// key order.
void OverlayView::setRectForKey(const QRectF& rect, const std::string& key) { m_rectsToHighlightDict[key] = rect; }

QRectF OverlayView::rectForKey(const std::string& key) const {
    auto it = m_rectsToHighlightDict.find(key);
    return it == m_rectsToHighlightDict.end() ? QRectF() : it->second;
}

void OverlayView::removeAllRectValues() { m_rectsToHighlightDict.clear(); }

// The base class lets every key through; subclasses override this to skip some holes.
bool OverlayView::shouldHighlightRectForKey(const std::string&) const { return true; }

QRectF OverlayView::safeRectWithRectViewSizeMinOffsetFromBorders(const QRectF& rect, const QSizeF& viewSize,
                                                                 double m) {
    const double W = viewSize.width(), H = viewSize.height();
    // The rectangle comes back unchanged only when both sides are zero; a size with one zero side
    // is still clamped.
    if (W == 0 && H == 0) return rect;
    double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    // Example with view 200x100 and m=5: rect (2,3,100,50) becomes x=5, w=97, then y=5, h=48. Both
    // far gaps (200-5-97 and 100-5-48) are at least 5, so those sizes stay.
    if (x < m) {
        w -= m - x;
        x = m;
    }
    if (y < m) {
        h -= m - y;
        y = m;
    }
    // With y upwards, H-y-h is the gap above the top edge. If x=180, w=40 and W=200, then W-x-w is
    // -20, so w becomes 15.
    if (H - y - h < m) h = H - y - m;
    if (W - x - w < m) w = W - x - m;
    // A rectangle that lies wholly inside the margins gets a negative size; it is clamped to 0
    // here, so later drawing skips it.
    return QRectF(x, y, std::max(0.0, w), std::max(0.0, h));
}

QRectF OverlayView::getBiggerRectFromWithShiftRadius(const QRectF& rect, double radius) {
    return QRectF(rect.x() - radius, rect.y() - radius, rect.width() + 2 * radius, rect.height() + 2 * radius);
}

QRectF OverlayView::macRectFromQtRect(const QRectF& qtRect) const { return macRectFromQt(qtRect, height()); }
QRectF OverlayView::qtRectFromMacRect(const QRectF& macRect) const { return qtRectFromMac(macRect, height()); }

QImage OverlayView::renderLayer() const {
    const qreal ratio = devicePixelRatioF();
    QImage layer(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    // A zero-sized view gives a null image, so no drawing is tried on it.
    if (!layer.isNull()) drawRect(layer);
    return layer;
}

void OverlayView::drawRect(QImage& layer) const {
    {
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(QRectF(0, 0, width(), height()), overlayBackgroundColor().toQColor());
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(Qt::NoBrush);
        // The 2-wide pen is centred on this rectangle, inset 1.5, so the frame stays inside the
        // view.
        painter.drawRect(qtRectFromMacRect(QRectF(1.5, 1.5, width() - 2, height() - 2)));
    }
    // Only the height is checked: the empty rectangle that rectForKey returns for a missing key is
    // skipped, but a zero-width one is left to drawTransparentRect.
    for (const auto& [key, rect] : m_rectsToHighlightDict)
        if (shouldHighlightRectForKey(key) && rect.height() != 0)
            drawTransparentRectWithDefaultMinOffsetFromBorder(layer, rect);
}

void OverlayView::drawTransparentRectWithDefaultMinOffsetFromBorder(QImage& layer, const QRectF& rect) const {
    drawTransparentRectMinOffsetFromBorder(layer, rect, defaultMinOffestFromBorder);
}

void OverlayView::drawTransparentRectMinOffsetFromBorder(QImage& layer, const QRectF& rect, double minOffset) const {
    // Example: (100,100,40,20) grows by 6 on each side to (94,94,52,32), then is kept minOffset
    // from the view's edges.
    const QRectF bigger = getBiggerRectFromWithShiftRadius(rect, kHoleMargin);
    drawTransparentRect(layer, safeRectWithRectViewSizeMinOffsetFromBorders(bigger, size(), minOffset));
}

namespace {

// How far a point lies inside a rounded rectangle (negative outside).
double insideDistance(const QRectF& r, double radius, double px, double py) {
    // dx and dy are the distances to the nearest vertical and horizontal edges.
    const double dx = std::min(px - r.left(), r.right() - px);
    const double dy = std::min(py - r.top(), r.bottom() - py);
    // In a corner square the distance is measured to the corner circle. With radius 6 and dx=dy=1,
    // the result is 6-hypot(5,5), about -1.07, so the corner pixel stays dark.
    if (dx < radius && dy < radius) return radius - std::hypot(radius - dx, radius - dy);
    return std::min(dx, dy);
}

}  // namespace

void OverlayView::drawTransparentRect(QImage& layer, const QRectF& rect) const {
    if (rect.width() <= 0 || rect.height() <= 0 || layer.isNull()) return;
    const QRectF hole = qtRectFromMacRect(rect);
    const double ratio = layer.devicePixelRatio();
    // The radius is capped at half the shorter side so the corner arcs never overlap.
    const double radius = std::min({kHoleCornerRadius, hole.width() / 2, hole.height() / 2});
    // The pixel bounds are the hole scaled by the ratio, rounded outwards and clamped to the
    // image.
    const int left = std::max(0, int(std::floor(hole.left() * ratio)));
    const int top = std::max(0, int(std::floor(hole.top() * ratio)));
    const int right = std::min(layer.width(), int(std::ceil(hole.right() * ratio)));
    const int bottom = std::min(layer.height(), int(std::ceil(hole.bottom() * ratio)));
    for (int y = top; y < bottom; ++y) {
        auto* line = reinterpret_cast<QRgb*>(layer.scanLine(y));
        // Samples are taken at pixel centres and converted back to points, which is the unit of
        // the hole and radius.
        const double py = (y + 0.5) / ratio;
        for (int x = left; x < right; ++x) {
            const double d = insideDistance(hole, radius, (x + 0.5) / ratio, py);
            if (d <= 0) continue;
            // Destination-out: what stays is the layer times (1 - the hole's coverage).
            const double keep = 1.0 - std::min(1.0, d / kHoleSoftEdge);
            const QRgb p = line[x];
            line[x] = qRgba(int(std::lround(qRed(p) * keep)), int(std::lround(qGreen(p) * keep)),
                            int(std::lround(qBlue(p) * keep)), int(std::lround(qAlpha(p) * keep)));
        }
    }
}

void OverlayView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The whole layer is rebuilt on every paint, so changes to the stored rectangles show at the
    // next repaint.
    painter.drawImage(QPointF(0, 0), renderLayer());
}

uint32_t OverlayView::characterCodeOfKeyEvent(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return overlay_keys::kReturn;
    case Qt::Key_Escape: return overlay_keys::kEscape;
    case Qt::Key_Space: return overlay_keys::kSpace;
    case Qt::Key_Left: return overlay_keys::kLeftArrow;
    case Qt::Key_Right: return overlay_keys::kRightArrow;
    case Qt::Key_Up: return 0xF700;
    case Qt::Key_Down: return 0xF701;
    default: break;
    }
    // Any other key counts only if its text is exactly one code point; empty text or composed text
    // of several code points gives 0.
    const QList<uint> codes = event.text().toUcs4();
    return codes.size() == 1 ? codes.front() : 0;
}

void OverlayView::keyPressEvent(QKeyEvent* event) {
    // With handling off, the default QWidget handler passes the event on to the parent.
    if (!shouldKeyEventsBeHandled) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The event is accepted before the auto-repeat check, so repeats still do not reach the
    // parent, but only the first press acts.
    event->accept();
    if (event->isAutoRepeat()) return;
    // Code 0 means the key carries no usable character and is dropped.
    if (const uint32_t code = characterCodeOfKeyEvent(*event)) _keyPressedWithCharacter(code);
}

void OverlayView::_keyPressedWithCharacter(uint32_t character) {
    using namespace overlay_keys;
    // Left arrow and all other characters do nothing here. Without a delegate, even these keys do
    // nothing.
    if (character == kReturn || character == kEscape || character == kSpace || character == kRightArrow)
        if (m_delegate) m_delegate->overlayViewMustBeClosed(this);
}

// Accepting every pointer and wheel event keeps them from reaching the widgets under the overlay.
void OverlayView::wheelEvent(QWheelEvent* event) { event->accept(); }
void OverlayView::mousePressEvent(QMouseEvent* event) { event->accept(); }
void OverlayView::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void OverlayView::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void OverlayView::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
