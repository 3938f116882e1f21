#pragma once

#include <QFont>
#include <QRectF>

// The fonts and distances the slides' layouts share.
namespace slide_layout {
QFont titleFont();
QFont textFont();
// The distance kept from the overlay's edges by texts.
inline constexpr double kEdgeMargin = 20;
// Between an area's hole and its arrow, and between an arrow and its text.
inline constexpr double kGap = 8;
inline constexpr double kArrowLength = 56;
// The highlight areas' size before the first reset.
inline constexpr QRectF kInitialAreaFrame{20, 20, 100, 30};
}  // namespace slide_layout
