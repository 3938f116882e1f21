#pragma once

#include <QImage>
#include <string_view>

// Images by name among the main bundle's resources: "<name>.png" in
// Contents/Resources (or its en.lproj / Base.lproj). A name that finds no
// readable image gives a null image; names that would leave the resource
// folder find nothing.
QImage imageNamed(std::string_view name);

class QAbstractButton;

// Gives a flat button the image `normal`, and `pressed` while it is held
// down (the normal image when `pressed` is null). The button takes the
// image's size.
void setButtonImages(QAbstractButton* button, const QImage& normal, const QImage& pressed);
