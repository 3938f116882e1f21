#include "ShellTaskRoutes.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Bundle.h"
#include "platform/Process.h"
#include "platform/PropertyList.h"
#include "removal/BashSudoLauncher.h"
#include "removal/BashTasksManager.h"
#include "support/TempRoot.h"

namespace fs = std::filesystem;

// Reads the whole file as binary; a missing file yields an empty string.
std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

ShellTaskRoutes::ShellTaskRoutes(const TempRoot& root, const std::string& bundleIdentifier) {
    platform::setCommandShimsFolder(BRISQO_TEST_SHIMS_DIR);
    root.write(std::string(kBundle) + "/Contents/Info.plist",
               platform::toXmlPropertyList(
                   platform::PlistDict{{"CFBundleIdentifier", bundleIdentifier}, {"CFBundleName", "Brisqo Pro"}}));
    root.write(std::string(kBundle) + "/Contents/Resources/astask3.db", readWholeFile(BRISQO_TEST_TASK_STARTER));
    platform::Bundle::setMainBundleForTesting(platform::Bundle::bundleWithPath(kBundle));
    std::string tmpl = (fs::temp_directory_path() / "brisqo-tasks-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so tmpl then holds the new folder's path.
    EXPECT_TRUE(::mkdtemp(tmpl.data()));
    work = tmpl;
    prompts = work + "/prompts";
    refuse = work + "/refuse";
    BashSudoLauncher::setHelperProgram(BRISQO_TEST_ROOT_HELPER);
    BashSudoLauncher::setLauncherCommand({"/bin/bash", BRISQO_TEST_STAND_IN_LAUNCHER, prompts, refuse});
    BashTasksManager::resetSharedForTesting();
}

ShellTaskRoutes::~ShellTaskRoutes() {
    BashTasksManager::resetSharedForTesting();
    BashSudoLauncher::setLauncherCommand({});
    BashSudoLauncher::setHelperProgram("");
    BashSudoLauncher::setReplyPauseBoundForTesting(std::nullopt);
    platform::Bundle::setMainBundleForTesting(nullptr);
    platform::setCommandShimsFolder("");
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of the destructor.
    fs::remove_all(work, ec);
}

void ShellTaskRoutes::refusePrompts(bool refusing) const {
    // Refusal is signalled only by the file existing; its contents are empty.
    if (refusing)
        std::ofstream(refuse) << "";
    else
        fs::remove(refuse);
}

size_t ShellTaskRoutes::promptCount() const {
    std::ifstream in(prompts);
    size_t n = 0;
    // Counts one prompt per line, so a log that was never written counts zero.
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}
