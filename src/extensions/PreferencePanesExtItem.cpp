#include "extensions/PreferencePanesExtItem.h"

#include "foundation/BundleProperties.h"
#include "platform/Bundle.h"

void PreferencePanesExtItem::createItemWithPath(const std::string& path) {
    GenericExtItem::createItemWithPath(path);
    if (auto bundle = platform::Bundle::bundleWithPath(path)) m_iconPath = preferencesPaneIconPath(*bundle);
}

ExtItemIcon PreferencePanesExtItem::buildIcon() const {
    if (!executablePath()) return ExtItemIcon::named("ext_broken_icon");
    if (m_iconPath) return ExtItemIcon::fromImageFile(*m_iconPath);
    return ExtItemIcon::forFile(*executablePath());
}
