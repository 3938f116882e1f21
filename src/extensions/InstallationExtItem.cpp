/*
 * Builds an installation item switched off and marks it as an iOS installation when the file name
 * ends in ".ipa" in any case.
 */
#include "extensions/InstallationExtItem.h"

#include "platform/Text.h"

std::shared_ptr<InstallationExtItem> InstallationExtItem::initWithGroupAndContentPath(
    const std::shared_ptr<GenericExtGroup>& group, const std::string& path) {
    auto item = initWithGroupEnableStateAndContentPath<InstallationExtItem>(group, false, path);
    item->m_isIOSInstallation = platform::hasSuffixIgnoringCase(path, ".ipa");
    return item;
}
