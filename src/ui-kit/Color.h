#pragma once

#include <QColor>

// An sRGB colour with double-precision components from 0 to 1, kept exactly
// as built (QColor keeps 16-bit components, too coarse to compare values
// such as 234/255 taken through a float).
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static Color fromRgb255(int r, int g, int b, double alpha = 1.0) { return {r / 255.0, g / 255.0, b / 255.0, alpha}; }
    static Color white() { return {1, 1, 1, 1}; }
    static Color black() { return {0, 0, 0, 1}; }
    // The system's pure blue.
    static Color systemBlue() { return {0, 0, 1, 1}; }

    QColor toQColor() const { return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha)); }
    friend bool operator==(const Color&, const Color&) = default;
};
