#pragma once

#include <cstdint>

class QWidget;

// How a view follows its container's size, by the macOS autoresizing bits.
// A flexible part (margin or size) takes a share of every change of the
// container's size, in proportion to its size (equal shares when all are
// 0); without any flexible part along an axis the view keeps its left edge
// and its distance from the container's bottom. Set the bits once the view
// is in its container.
enum AutoresizingMask : uint32_t {
    kViewNotSizable = 0,
    kViewMinXMargin = 1,   // flexible left margin
    kViewWidthSizable = 2,
    kViewMaxXMargin = 4,   // flexible right margin
    kViewMinYMargin = 8,   // flexible bottom margin
    kViewHeightSizable = 16,
    kViewMaxYMargin = 32,  // flexible top margin
};

uint32_t autoresizingMask(const QWidget* view);
void setAutoresizingMask(QWidget* view, uint32_t mask);
void setAutoresizingBitToValue(QWidget* view, uint32_t bit, bool value);

// Each fixes its part (clears the bit) or, given false, makes it flexible.
void fixLeftEdge(QWidget* view, bool fix);
void fixWidth(QWidget* view, bool fix);
void fixRightEdge(QWidget* view, bool fix);
void fixBottomEdge(QWidget* view, bool fix);
void fixHeight(QWidget* view, bool fix);
void fixTopEdge(QWidget* view, bool fix);
// Fixed margins, flexible size: the view follows every change of its container.
void applyAllMasks(QWidget* view);
