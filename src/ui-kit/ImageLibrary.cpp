#include "ui-kit/ImageLibrary.h"

#include <QString>

#include "platform/Bundle.h"
#include "platform/Root.h"

QImage imageNamed(std::string_view name) {
    if (name.empty()) return {};
    auto path = platform::Bundle::mainBundle()->pathForResource(name, "png");
    if (!path) return {};
    return QImage(QString::fromStdString(platform::toPhysical(*path)));
}
