#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/MacOSVersion.h"
#include "platform/Bundle.h"
#include "support/ProgramImages.h"
#include "support/TempRoot.h"

// A temporary root whose main bundle holds the program's images, so that
// images are found by name as in the built programs.
class UiKitBundle {
public:
    UiKitBundle() {
        useProgramBundleWithImages(m_root);
        MacOSVersion::resetForTesting();
    }
    ~UiKitBundle() {
        platform::Bundle::setMainBundleForTesting(nullptr);
        MacOSVersion::resetForTesting();
    }
    const TempRoot& root() const { return m_root; }
    void removeImage(const std::string& name) const {
        std::filesystem::remove(m_root.phys("/Applications/Brisqo Pro.app/Contents/Resources/" + name + ".png"));
    }
    // Makes the root's system report `version` (read on the next use).
    void setSystemVersion(const std::string& version) const {
        m_root.write("/System/Library/CoreServices/SystemVersion.plist",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>ProductVersion</key><string>" +
                         version + "</string></dict></plist>\n");
        MacOSVersion::resetForTesting();
    }

private:
    TempRoot m_root;
};
