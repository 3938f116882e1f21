/*
 * Turns an item's icon description into a pixmap of about side×side, or a named image into a
 * pixmap at its own size. Loaded images are scaled to fit that square with their proportions kept.
 * Images come from the image library or from the file at the path's physical location, with the
 * file's workspace icon as the fallback.
 */
#include "extensions/views/ExtIconImages.h"

#include <QImage>
#include <QString>

#include "platform/Root.h"
#include "ui-kit/ImageLibrary.h"
#include "ui-kit/QuickLookController.h"

QPixmap extIconPixmap(const AppIcon& icon, int side) {
    const QSize size(side, side);
    // KeepAspectRatio fits the whole image inside the square, so a 64×32 image asked for at side
    // 32 comes out 32×16 and is not stretched.
    auto scaled = [&](const QImage& image) {
        return QPixmap::fromImage(image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    };
    switch (icon.kind) {
        case AppIcon::Kind::ImageResource: {
            const QImage image = imageNamed(icon.value);
            return image.isNull() ? QPixmap() : scaled(image);
        }
        case AppIcon::Kind::ImageFileOrWorkspaceIcon: {
            // A path with the "app" extension is never loaded as an image file and goes straight
            // to its workspace icon.
            if (platform::pathExtension(icon.value) != "app") {
                const QImage image(QString::fromStdString(platform::toPhysical(icon.value)));
                if (!image.isNull()) return scaled(image);
            }
            return workspaceIconForFile(icon.value).pixmap(size);
        }
        case AppIcon::Kind::WorkspaceIconForFile: return workspaceIconForFile(icon.value).pixmap(size);
        // A file type gives no picture here and falls through to the null pixmap below.
        case AppIcon::Kind::WorkspaceIconForFileType: break;
    }
    return {};
}

QPixmap extNamedPixmap(std::string_view name) {
    const QImage image = imageNamed(name);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}
