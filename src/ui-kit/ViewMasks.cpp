#include "ui-kit/ViewMasks.h"

#include <QEvent>
#include <QResizeEvent>
#include <QVariant>
#include <QWidget>
#include <array>
#include <cmath>

namespace {

const char* const kMaskProperty = "brisqoAutoresizingMask";
// The container size and the frame a masked view last had together: a
// container resized while hidden reports no old size when it is shown.
const char* const kBasisSizeProperty = "brisqoAutoresizingBasisSize";
const char* const kBasisFrameProperty = "brisqoAutoresizingBasisFrame";

void recordBasis(QWidget* view, QSize containerSize) {
    view->setProperty(kBasisSizeProperty, containerSize);
    view->setProperty(kBasisFrameProperty, view->geometry());
}

// Shares `delta` among the margins and sizes whose flag is set; answers whether any was.
bool distribute(std::array<double, 3>& parts, const std::array<bool, 3>& flexible, double delta) {
    double total = 0;
    int count = 0;
    for (int i = 0; i < 3; ++i)
        if (flexible[i]) {
            total += parts[i];
            ++count;
        }
    if (count == 0) return false;
    for (int i = 0; i < 3; ++i)
        if (flexible[i]) parts[i] += total > 0 ? delta * parts[i] / total : delta / count;
    return true;
}

// Watches a container and moves its children by their bits.
class AutoresizingFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Resize) return false;
        auto* container = qobject_cast<QWidget*>(watched);
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (!container) return false;
        for (QObject* child : container->children()) {
            auto* view = qobject_cast<QWidget*>(child);
            if (!view || view->isWindow()) continue;
            const uint32_t mask = autoresizingMask(view);
            if (mask == kViewNotSizable) continue;
            QSize oldSize = resize->oldSize();
            if (!oldSize.isValid()) {
                // Resized while hidden: Qt gives the size change only now,
                // without the old size. A view still where it was put follows
                // from the size it was put at; one placed since is left alone.
                if (view->geometry() == view->property(kBasisFrameProperty).toRect())
                    oldSize = view->property(kBasisSizeProperty).toSize();
            }
            if (oldSize.isValid()) follow(view, mask, oldSize, resize->size());
            recordBasis(view, resize->size());
        }
        return false;
    }

private:
    static void follow(QWidget* view, uint32_t mask, QSize oldSize, QSize newSize) {
        const QRect f = view->geometry();
        std::array<double, 3> h = {double(f.x()), double(f.width()), double(oldSize.width() - f.right() - 1)};
        distribute(h, {bool(mask & kViewMinXMargin), bool(mask & kViewWidthSizable), bool(mask & kViewMaxXMargin)},
                   newSize.width() - oldSize.width());
        // Top to bottom in Qt: the top margin is macOS's flexible maximum-y margin.
        std::array<double, 3> v = {double(f.y()), double(f.height()), double(oldSize.height() - f.bottom() - 1)};
        const double dh = newSize.height() - oldSize.height();
        if (!distribute(v, {bool(mask & kViewMaxYMargin), bool(mask & kViewHeightSizable), bool(mask & kViewMinYMargin)},
                        dh))
            v[0] += dh;  // macOS keeps the distance from the bottom
        view->setGeometry(int(std::lround(h[0])), int(std::lround(v[0])), int(std::lround(h[1])),
                          int(std::lround(v[1])));
    }
};

void watchContainer(QWidget* view) {
    QWidget* container = view->parentWidget();
    if (!container || view->isWindow()) return;
    for (QObject* child : container->children())
        if (dynamic_cast<AutoresizingFilter*>(child)) return;
    container->installEventFilter(new AutoresizingFilter(container));
}

}  // namespace

uint32_t autoresizingMask(const QWidget* view) {
    return view ? view->property(kMaskProperty).toUInt() : 0;
}

void setAutoresizingMask(QWidget* view, uint32_t mask) {
    if (!view) return;
    view->setProperty(kMaskProperty, mask);
    if (mask == kViewNotSizable) return;
    watchContainer(view);
    if (QWidget* container = view->parentWidget()) recordBasis(view, container->size());
}

void setAutoresizingBitToValue(QWidget* view, uint32_t bit, bool value) {
    const uint32_t mask = autoresizingMask(view);
    setAutoresizingMask(view, value ? (mask | bit) : (mask & ~bit));
}

void fixLeftEdge(QWidget* view, bool fix) { setAutoresizingBitToValue(view, kViewMinXMargin, !fix); }
void fixWidth(QWidget* view, bool fix) { setAutoresizingBitToValue(view, kViewWidthSizable, !fix); }
void fixRightEdge(QWidget* view, bool fix) { setAutoresizingBitToValue(view, kViewMaxXMargin, !fix); }
void fixBottomEdge(QWidget* view, bool fix) { setAutoresizingBitToValue(view, kViewMinYMargin, !fix); }
void fixHeight(QWidget* view, bool fix) { setAutoresizingBitToValue(view, kViewHeightSizable, !fix); }
void fixTopEdge(QWidget* view, bool fix) { setAutoresizingBitToValue(view, kViewMaxYMargin, !fix); }

void applyAllMasks(QWidget* view) {
    fixLeftEdge(view, true);
    fixTopEdge(view, true);
    fixBottomEdge(view, true);
    fixRightEdge(view, true);
    fixWidth(view, false);
    fixHeight(view, false);
}
