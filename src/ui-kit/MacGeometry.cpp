/*
 * Converts rectangles between bottom-left and top-left coordinate systems by mirroring y inside a
 * reference height. The screen variants also shift by the primary screen's origin. Rounding to
 * whole pixels is a separate last step.
 */
#include "ui-kit/MacGeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

QRectF qtRectFromMac(const QRectF& macRect, double referenceHeight) {
    // y' = H - y - height, e.g. H = 600, y = 100, height = 50 gives y' = 450; x and the size are
    // kept.
    return {macRect.x(), referenceHeight - macRect.y() - macRect.height(), macRect.width(), macRect.height()};
}

QRectF macRectFromQt(const QRectF& qtRect, double referenceHeight) {
    // Mirroring twice gives the rectangle back.
    return qtRectFromMac(qtRect, referenceHeight);
}

QRectF qtRectFromMac(const QRectF& macRect, const QWidget& container) { return qtRectFromMac(macRect, container.height()); }

QRectF macRectFromQt(const QRectF& qtRect, const QWidget& container) { return macRectFromQt(qtRect, container.height()); }

QRectF qtScreenRectFromMac(const QRectF& macRect, const QRectF& primaryScreen) {
    QRectF r = qtRectFromMac(macRect, primaryScreen.height());
    // The mirrored rect is measured from the primary screen's top-left, so the screen's Qt origin
    // is added back.
    return r.translated(primaryScreen.topLeft());
}

QRectF macScreenRectFromQt(const QRectF& qtRect, const QRectF& primaryScreen) {
    // Removes the primary screen's offset before mirroring, the reverse order of
    // qtScreenRectFromMac.
    return macRectFromQt(qtRect.translated(-primaryScreen.topLeft()), primaryScreen.height());
}

namespace {
QRectF primaryScreenGeometry() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the geometry is empty, so the reference height is 0 and no offset
    // is applied.
    return screen ? QRectF(screen->geometry()) : QRectF();
}
}  // namespace

QRectF qtScreenRectFromMac(const QRectF& macRect) { return qtScreenRectFromMac(macRect, primaryScreenGeometry()); }

QRectF macScreenRectFromQt(const QRectF& qtRect) { return macScreenRectFromQt(qtRect, primaryScreenGeometry()); }

QRect pixelRectFromQt(const QRectF& qtRect) {
    // floor(v + 0.5) sends halves towards the larger value, also for negatives: -0.5 -> 0, 71.5 ->
    // 72.
    auto edge = [](double value) { return int(std::floor(value + 0.5)); };
    const int left = edge(qtRect.left());
    const int top = edge(qtRect.top());
    // The size comes from the rounded far edges, e.g. left 10.5 and width 20.4 give left 11 and
    // right floor(31.4) = 31, so width 20.
    return {left, top, edge(qtRect.left() + qtRect.width()) - left, edge(qtRect.top() + qtRect.height()) - top};
}
