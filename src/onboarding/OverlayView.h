#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <cstdint>
#include <map>
#include <string>

class OverlayView;

// Asked to close the overlay (a key press on the view).
class OverlayViewDelegate {
public:
    virtual ~OverlayViewDelegate() = default;
    virtual void overlayViewMustBeClosed(OverlayView* view) = 0;
};

// The character codes of the keys an overlay reacts to, as the system's key
// events carry them.
namespace overlay_keys {
inline constexpr uint32_t kReturn = 13;
inline constexpr uint32_t kEscape = 27;
inline constexpr uint32_t kSpace = 32;
inline constexpr uint32_t kLeftArrow = 0xF702;
inline constexpr uint32_t kRightArrow = 0xF703;
}  // namespace overlay_keys

// A view laid over a whole host: a translucent dark layer with a thin white
// frame along its edge, cut by soft-edged rounded holes at the rectangles
// stored under string keys. Rectangles are in the view's own macOS
// coordinates (origin bottom-left, y upwards). The layer is painted into an
// image of its own first and that image is drawn over the host, so the
// host's own pixels are never erased. It takes every click and wheel event
// so nothing beneath reacts, the views seen through a hole included.
class OverlayView : public QWidget {
    Q_OBJECT
public:
    static constexpr double defaultMinOffestFromBorder = 5.0;
    // The margin a hole leaves around its rectangle, its corner radius and
    // the width of its soft edge.
    static constexpr double kHoleMargin = 6.0;
    static constexpr double kHoleCornerRadius = 6.0;
    static constexpr double kHoleSoftEdge = 5.0;

    explicit OverlayView(QWidget* parent = nullptr);

    OverlayViewDelegate* delegate() const { return m_delegate; }
    // Held weakly: the owner clears it before it goes.
    void setDelegate(OverlayViewDelegate* delegate) { m_delegate = delegate; }

    // When false every key event goes on to the parent unchanged.
    bool shouldKeyEventsBeHandled = true;

    virtual void setRectForKey(const QRectF& rect, const std::string& key);
    // The zero rectangle for a key that holds nothing.
    QRectF rectForKey(const std::string& key) const;
    void removeAllRectValues();
    const std::map<std::string, QRectF>& rectsToHighlightDict() const { return m_rectsToHighlightDict; }
    virtual bool shouldHighlightRectForKey(const std::string& key) const;

    // The rectangle moved and shrunk so that it keeps `minOffset` from every
    // edge of a view of `viewSize` (y upwards); a zero size leaves it alone.
    static QRectF safeRectWithRectViewSizeMinOffsetFromBorders(const QRectF& rect, const QSizeF& viewSize,
                                                               double minOffset);
    static QRectF getBiggerRectFromWithShiftRadius(const QRectF& rect, double radius);

    // The view's bounds in its own macOS coordinates.
    QRectF macBounds() const { return QRectF(0, 0, width(), height()); }
    // A frame in Qt coordinates of this view as a rectangle of its own macOS coordinates, and back.
    QRectF macRectFromQtRect(const QRectF& qtRect) const;
    QRectF qtRectFromMacRect(const QRectF& macRect) const;

    // The overlay as painted (dim layer, frame and holes), without the host
    // beneath, at the view's device pixel ratio.
    QImage renderLayer() const;

    // Translates a Qt key event into the one character code it carries;
    // 0 when it carries none or several.
    static uint32_t characterCodeOfKeyEvent(const class QKeyEvent& event);

protected:
    // The layer's drawing: dim colour, white frame, a hole per stored
    // rectangle. Subclasses cut further holes with the operations below.
    virtual void drawRect(QImage& layer) const;
    void drawTransparentRectWithDefaultMinOffsetFromBorder(QImage& layer, const QRectF& rect) const;
    void drawTransparentRectMinOffsetFromBorder(QImage& layer, const QRectF& rect, double minOffset) const;
    // Erases the rounded rectangle from the layer, fully inside and over a
    // soft edge of kHoleSoftEdge points along its border.
    void drawTransparentRect(QImage& layer, const QRectF& rect) const;

    virtual void _keyPressedWithCharacter(uint32_t character);

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void configure();

    std::map<std::string, QRectF> m_rectsToHighlightDict;
    OverlayViewDelegate* m_delegate = nullptr;
};
