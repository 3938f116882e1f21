#pragma once

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <string>
#include <string_view>

#include "platform/Workspace.h"

// The files panel's named images (check boxes, open and question buttons,
// the alias badge), each read once.
const QImage& panelImage(std::string_view name);
// Draws a named image into the rectangle (nothing for a missing one).
void drawPanelImage(QPainter& painter, const QRect& rect, std::string_view name);

// The icon of a workspace description: an application's own icon file, else
// the desktop's icon of its kind; a path that is gone shows the generic
// document icon.
QIcon iconForWorkspaceIcon(const platform::WorkspaceIcon& icon);
// The icon of a path through the workspace, and the generic icon for none.
QIcon iconForPath(const std::string& logicalPath);
