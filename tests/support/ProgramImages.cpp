/*
 * Copies the source tree's PNG and GIF images into a program bundle inside the test root and makes
 * that bundle the main bundle.
 */
#include "support/ProgramImages.h"

#include <filesystem>

#include "platform/Bundle.h"
#include "support/SourceTree.h"

void useProgramBundleWithImages(const TempRoot& root) {
    namespace fs = std::filesystem;
    const fs::path resources = root.phys(std::string(kProgramBundlePath) + "/Contents/Resources");
    fs::create_directories(resources);
    for (const auto& entry : fs::directory_iterator(brisqoSourceDir() / "resources" / "images")) {
        const auto extension = entry.path().extension();
        // Other files in the images folder are skipped; existing copies are overwritten, so the
        // call can be repeated.
        if (extension == ".png" || extension == ".gif")
            fs::copy_file(entry.path(), resources / entry.path().filename(), fs::copy_options::overwrite_existing);
    }
    platform::Bundle::setMainBundleForTesting(platform::Bundle::bundleWithPath(kProgramBundlePath));
}
