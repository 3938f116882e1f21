/*
 * Loads PNG images from the main bundle's resources by name, and gives buttons a normal and
 * pressed image. Each button keeps its current pair in dynamic properties. Its pressed and
 * released handlers are connected once and read those properties, so later calls only swap images.
 */
#include "ui-kit/ImageLibrary.h"

#include <QAbstractButton>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QVariant>

#include "platform/Bundle.h"
#include "platform/Root.h"

namespace {
constexpr const char* kUpIcon = "brisqoUpIcon";
constexpr const char* kDownIcon = "brisqoDownIcon";
constexpr const char* kImagesConnected = "brisqoImagesConnected";
}  // namespace

QImage imageNamed(std::string_view name) {
    // An empty name returns a null image before any resource lookup.
    if (name.empty()) return {};
    auto path = platform::Bundle::mainBundle()->pathForResource(name, "png");
    if (!path) return {};
    // The bundle answers a logical path, which is turned into a physical one before Qt opens the
    // file.
    return QImage(QString::fromStdString(platform::toPhysical(*path)));
}

void setButtonImages(QAbstractButton* button, const QImage& normal, const QImage& pressed) {
    if (!button) return;
    const QIcon up(QPixmap::fromImage(normal));
    // Without a pressed image, the button shows the same icon in both states.
    const QIcon down = pressed.isNull() ? up : QIcon(QPixmap::fromImage(pressed));
    button->setProperty(kUpIcon, up);
    button->setProperty(kDownIcon, down);
    // Picks the icon for the button's current state, so a call made while the button is held shows
    // the pressed image at once.
    button->setIcon(button->isDown() ? down : up);
    // A null normal image leaves the button's icon size as it was.
    if (!normal.isNull()) button->setIconSize(normal.deviceIndependentSize().toSize());
    // Connected once; later calls only replace the pair.
    if (button->property(kImagesConnected).toBool()) return;
    button->setProperty(kImagesConnected, true);
    QObject::connect(button, &QAbstractButton::pressed, button,
                     [button] { button->setIcon(button->property(kDownIcon).value<QIcon>()); });
    QObject::connect(button, &QAbstractButton::released, button,
                     [button] { button->setIcon(button->property(kUpIcon).value<QIcon>()); });
}
