#pragma once

#include <QPixmap>
#include <string_view>

#include "leftovers/AppsContainer.h"

// The picture of an item's icon description at `side` points: a named image
// of the program, an image file (an application or an unreadable file shows
// its workspace icon), or a file's workspace icon. Null when nothing draws.
QPixmap extIconPixmap(const AppIcon& icon, int side);
// A named image of the program at its own size (null when missing).
QPixmap extNamedPixmap(std::string_view name);
