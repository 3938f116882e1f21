#pragma once

#include <memory>
#include <string>

#include "extensions/GenericExtItem.h"

// An installation file (.pkg, .dmg, .ipa): named after its file, found
// switched off, no bundle read, no service files, no usage record.
class InstallationExtItem final : public GenericExtItem {
public:
    using GenericExtItem::GenericExtItem;
    static std::shared_ptr<InstallationExtItem> initWithGroupAndContentPath(const std::shared_ptr<GenericExtGroup>& group,
                                                                          const std::string& path);
    void createItemWithPath(const std::string&) override {}
    // The file's name ends with ".ipa", in any case.
    bool isIOSInstallation() const { return m_isIOSInstallation; }

private:
    bool m_isIOSInstallation = false;
};
