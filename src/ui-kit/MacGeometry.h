#pragma once

#include <QRect>
#include <QRectF>

class QWidget;

// Rectangles given in macOS coordinates (origin bottom-left, y upwards, in
// points) and Qt's (origin top-left, y downwards, in device-independent
// pixels, which are the same points). The conversion only mirrors the y axis
// inside a reference height: a container's height for its children's frames,
// the primary screen's for screen frames. It is its own inverse.
QRectF qtRectFromMac(const QRectF& macRect, double referenceHeight);
QRectF macRectFromQt(const QRectF& qtRect, double referenceHeight);

// Frames of a child inside `container`.
QRectF qtRectFromMac(const QRectF& macRect, const QWidget& container);
QRectF macRectFromQt(const QRectF& qtRect, const QWidget& container);

// Screen frames: macOS measures from the primary screen's bottom-left corner,
// Qt from its top-left. `primaryScreen` is that screen's geometry in Qt
// coordinates; the overloads without it ask the running application.
QRectF qtScreenRectFromMac(const QRectF& macRect, const QRectF& primaryScreen);
QRectF macScreenRectFromQt(const QRectF& qtRect, const QRectF& primaryScreen);
QRectF qtScreenRectFromMac(const QRectF& macRect);
QRectF macScreenRectFromQt(const QRectF& qtRect);

// The one rule that puts a frame on whole pixels: each edge goes to the
// nearest whole pixel, a half towards the larger coordinate (71.5 -> 72);
// the size follows from the rounded edges.
QRect pixelRectFromQt(const QRectF& qtRect);
