#pragma once

// Header only, for the end-to-end tests: the parts of the main window the
// program installs, and its task runner with the command stand-ins of the
// built bundle.

#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>

#include "extensions/views/AppDepExtensionsVC.h"
#include "extensions/views/AppListExtensionsVC.h"
#include "lists/AppDependenciesContainerController.h"
#include "lists/filespanel/AppDependenciesVC.h"
#include "platform/Bundle.h"
#include "platform/Process.h"
#include "platform/PropertyList.h"
#include "removal/BashTasksManager.h"
#include "shell/MainContentParts.h"
#include "support/ProgramImages.h"
#include "support/TempRoot.h"

// The right-hand panels (the files panel and its state switcher) and the
// extensions screen, as the program installs them.
inline void installProgramPanels() {
    auto& parts = MainContentParts::shared();
    parts.makeAppDepExtensionsVC = [] { return std::make_unique<AppDepExtensionsVC>(); };
    parts.makeDependenciesContainerController = [](QWidget* pane) {
        return std::make_unique<AppDependenciesContainerController>(pane);
    };
    parts.makeAppDependenciesVC = [] { return std::make_unique<AppDependenciesVC>(); };
    parts.makeAppListExtensionsVC = [](ApplicationsVCInterface* controller) -> QWidget* {
        return new AppListExtensionsVC(controller);
    };
}

// The program's task runner with the built bundle's command stand-ins and
// task starter, the program's bundle laid out in the tree as its main
// bundle; undone when it goes.
class ProgramCommandStandIns {
public:
    explicit ProgramCommandStandIns(const TempRoot& root) {
        const std::filesystem::path app(BRISQO_PRO_APP_DIR);
        root.write(std::string(kProgramBundlePath) + "/Contents/Info.plist",
                   platform::toXmlPropertyList(platform::PlistDict{{"CFBundleIdentifier", "com.quorvel.Brisqo-Pro"},
                                                                   {"CFBundleName", "Brisqo Pro"}}));
        platform::Bundle::setMainBundleForTesting(platform::Bundle::bundleWithPath(kProgramBundlePath));
        std::filesystem::copy_file(app / "Contents/Resources/astask3.db",
                                   root.phys(std::string(kProgramBundlePath) + "/Contents/Resources/astask3.db"),
                                   std::filesystem::copy_options::overwrite_existing);
        platform::setCommandShimsFolder((app / "Contents/Helpers/shims").string());
        BashTasksManager::resetSharedForTesting();
    }
    ~ProgramCommandStandIns() {
        BashTasksManager::resetSharedForTesting();
        platform::setCommandShimsFolder("");
    }
    ProgramCommandStandIns(const ProgramCommandStandIns&) = delete;
    ProgramCommandStandIns& operator=(const ProgramCommandStandIns&) = delete;
};
