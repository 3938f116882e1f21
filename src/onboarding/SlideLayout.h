#pragma once

#include <QFont>
#include <QPointF>
#include <QRectF>

class ArrowContainerView;
class BrisqoBaseOverlayView;

// The fonts and distances the slides' layouts share.
namespace slide_layout {
QFont titleFont();
QFont subtitleFont();
QFont textFont();
// The distance kept from the overlay's edges by texts.
inline constexpr double kEdgeMargin = 20;
// Between an area's hole and its arrow, and between an arrow and its text.
inline constexpr double kGap = 8;
inline constexpr double kArrowLength = 56;
// Where texts beside the applications list begin: right of the list as the
// slide's view knows it (the shortcut hint's column), else right of `area`.
double textColumnLeft(const BrisqoBaseOverlayView& view, const QRectF& area);
// Lays the arrow view over the two points (Qt coordinates of its parent) and
// points it from `from` to `to`.
void placeArrowBetween(ArrowContainerView& arrow, QPointF from, QPointF to);
}  // namespace slide_layout
