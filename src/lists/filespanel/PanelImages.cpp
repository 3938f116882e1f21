/*
 * Supplies the files panel with images and icons. Named images are loaded once into a process-wide
 * map and returned by reference; drawing goes through that cache. Icons come from a workspace
 * description, preferring the item's own icon file and otherwise using the desktop's generic icon
 * for the kind.
 */
#include "lists/filespanel/PanelImages.h"

#include <QFileIconProvider>
#include <map>

#include "platform/Root.h"
#include "ui-kit/ImageLibrary.h"

const QImage& panelImage(std::string_view name) {
    // The transparent comparator std::less<> lets find take a string_view without building a
    // string. The map's nodes never move, so returned references stay valid.
    static std::map<std::string, QImage, std::less<>> images;
    auto it = images.find(name);
    // A name that loads as a null image is cached too, so it is looked up only once.
    if (it == images.end()) it = images.emplace(std::string(name), imageNamed(name)).first;
    return it->second;
}

void drawPanelImage(QPainter& painter, const QRect& rect, std::string_view name) {
    const QImage& image = panelImage(name);
    // A missing image or an empty rectangle draws nothing.
    if (image.isNull() || rect.isEmpty()) return;
    // save and restore keep the smooth-scaling hint from carrying into the caller's later
    // painting.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect, image);
    painter.restore();
}

QIcon iconForWorkspaceIcon(const platform::WorkspaceIcon& icon) {
    // The icon file is used only if the loaded QIcon reports at least one size; otherwise the kind
    // decides.
    if (icon.iconFile) {
        QIcon own(QString::fromStdString(platform::toPhysical(*icon.iconFile)));
        if (!own.availableSizes().isEmpty()) return own;
    }
    static QFileIconProvider provider;
    switch (icon.kind) {
        case platform::WorkspaceIcon::Kind::Application: return provider.icon(QFileIconProvider::Computer);
        case platform::WorkspaceIcon::Kind::Folder: return provider.icon(QFileIconProvider::Folder);
        case platform::WorkspaceIcon::Kind::Document:
        // Documents and missing items both fall through to the generic file icon.
        case platform::WorkspaceIcon::Kind::Missing: break;
    }
    return provider.icon(QFileIconProvider::File);
}

QIcon iconForPath(const std::string& logicalPath) {
    // An empty path uses a default-constructed description without asking the workspace.
    if (logicalPath.empty()) return iconForWorkspaceIcon({});
    return iconForWorkspaceIcon(platform::Workspace::sharedWorkspace().iconForFile(logicalPath));
}
