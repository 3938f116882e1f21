#pragma once

#include <QImage>
#include <string_view>

// Images by name among the main bundle's resources: "<name>.png" in
// Contents/Resources (or its en.lproj / Base.lproj). A name that finds no
// readable image gives a null image; names that would leave the resource
// folder find nothing.
QImage imageNamed(std::string_view name);
